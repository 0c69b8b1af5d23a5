/*
 * Takes an establishment's waiting liquidations onto a numbered slip of mandates, then shows,
 * prints and marks that slip. Checks run twice: without locks before the dates are asked, then
 * under row locks inside the transaction of each attempt. An attempt inserts the slip, its
 * mandates, the links and the budget counters together, so a rollback leaves nothing behind. The
 * tree leaves the last slip's date for the unlocked date check, the detail lists share one
 * dataset, and preparing a print records the slip that the later reversal totals read.
 */
#include "pilvo/expenses/mandating/mandating.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "pilvo/market/market_assignment.h"
#include "platform/db/db_error.h"

using namespace qor::pilvo::market;

namespace qor::pilvo::mandating {

namespace {

// Rolls back whatever transaction is still open when the scope ends without a commit.
class Tentative {
  public:
    // The transaction opens with the object, so the statements run while it lives belong to one
    // attempt. A return, a continue or an exception leaves through the destructor, with no
    // explicit rollback needed on any of these paths.
    explicit Tentative(TdmMain& dm) : dm_(dm) { dm_.StartTrans(true); }
    ~Tentative() {
        try {
            // After a successful commit no transaction is open and nothing is undone. The rollback
            // sits inside a try because an exception leaving a destructor, above all while another
            // one is being handled, would end the program.
            if (dm_.InTransaction()) dm_.Rollback();
        } catch (...) {
            // Nothing more to undo when the rollback itself fails.
        }
    }
    // A copy would give two guards to one transaction, and the first to be destroyed would roll
    // back work the other still counts on.
    Tentative(const Tentative&) = delete;
    Tentative& operator=(const Tentative&) = delete;

  private:
    TdmMain& dm_;
};

// The SQL fragments kept as plain char constants go through here before they are joined:
// QStringLiteral accepts a literal only, not a pointer.
QString T(const char* s) { return QString::fromUtf8(s); }

const QString kETAB = QStringLiteral("ETAB");

// The sum of a node's plain lines (reimputation lines are shown by the reimputation itself). A line
// is on its own mandate (LI.MANDAT_ID), or on its liquidation's when it carries none; either way a
// mandate of the liquidation's slip, which the sums reach first.
const char* const kSommeSlip =
    "(SELECT SUM(LI.MONTANT) FROM MANDATS MS JOIN LIQUIDATIONS LS ON LS.MANDAT_ID = MS.MANDAT_ID "
    "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = LS.LIQUIDATION_ID AND LI.REIMPUTATION_ID IS NULL "
    "WHERE MS.BORDEREAU_ID = B.BORDEREAU_ID)";
// Both sums are correlated subqueries: this one needs an outer query that names MANDATS M, the one
// above needs BORDEREAUX B. Example: a liquidation led by mandate 58 has 100 on 58 and 40 on
// mandate 60 of the same slip. For 60, the liquidation is reached through MS = 58, then COALESCE
// keeps only the line of 60, which gives 40.
const char* const kSommeMandat =
    "(SELECT SUM(LI.MONTANT) FROM MANDATS MS JOIN LIQUIDATIONS LS ON LS.MANDAT_ID = MS.MANDAT_ID "
    "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = LS.LIQUIDATION_ID AND LI.REIMPUTATION_ID IS NULL "
    "WHERE MS.BORDEREAU_ID = M.BORDEREAU_ID AND COALESCE(LI.MANDAT_ID, LS.MANDAT_ID) = M.MANDAT_ID)";

// The bank condition of the waiting liquidations: the expenses paid before authorisation always;
// the others when the bank data of whoever is paid is not flagged incorrect. A payee is paid on his
// link to the supplier (RECOUVRE): once the link is gone he has no bank data, so the liquidation
// waits as one with incorrect bank data.
const char* const kBanqueCorrecte =
    "(UPPER(L.ORIGINE) IN ('M', 'D', 'R') "
    " OR (L.TIERS_ID IS NULL AND COALESCE(F.RIB_OK, '') <> 'N') "
    " OR (L.TIERS_ID IS NOT NULL AND R.TIERS_ID IS NOT NULL AND COALESCE(R.RIB_OK, '') <> 'N'))";

// A null becomes an empty text, so a comparison with "O" or "N" simply fails on a null flag and
// needs no test of its own.
QString texte(db::Dataset& q, const QString& nom) {
    const db::Field& f = q.FieldByName(nom);
    return f.IsNull() ? QString() : f.AsString();
}

}  // namespace

// This text and those below are used by the checks made before the dates and again by the run
// itself, so the user reads the same words whichever of them refuses. Each is built on its first
// call and lives until the program ends, which makes the returned reference lasting.
const QString& TexteAucuneLiquidation() {
    static const QString t = QStringLiteral("Il n'y a aucune liquidation en attente d'édition.");
    return t;
}

const QString& TexteMenuesEnAttente() {
    static const QString t =
        QStringLiteral("Vous devez éditer le bordereau des menues dépenses avant de lancer un nouveau mandatement.");
    return t;
}

const QString& TexteSansFacture() {
    static const QString t = QStringLiteral(
        "Vous avez des incohérences entre le fait que le fournisseur dématérialise et la saisie du N° "
        "de facture en liquidation issue de DAO. Vous devez les corriger.");
    return t;
}

const QString& TexteDateAnterieure() {
    static const QString t =
        QStringLiteral("La date de travail ne doit pas être antérieure à la date du dernier mandatement.");
    return t;
}

const QString& TextePrecedentNonEdite() {
    static const QString t = QStringLiteral("Vous devez éditer le précédent bordereau avant de lancer un nouveau mandatement.");
    return t;
}

// The queries are all made on the connection of dm, the one that also carries the transactions.
// Read during a run or a print, they therefore see the rows and marks that transaction has written
// but not yet committed.
TdmMandatement::TdmMandatement(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {
    auto nouvelle = [&] { return std::make_unique<db::Query>(&dm_.MyConnection()); };
    tqDetail_ = nouvelle();
    tqGrilleVisu_ = nouvelle();
    tqGrilleVisuAffect_ = nouvelle();
    tqEditionMandats_ = nouvelle();
    tqEditionLiqDef_ = nouvelle();
    tqEditionListe_ = nouvelle();
    tqDate_ = nouvelle();
    tqMandatdetail_ = nouvelle();
    tqdetImputation_ = nouvelle();
    tqDetMontant_ = nouvelle();
    tqInfosMarche_ = nouvelle();
    // Read once, when the module is built: a change of the establishment's EPCP flag is not seen
    // by a module that already exists. The flag decides whether CreerMandats moves the procurement
    // counters.
    epcp_ = db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB AND EPCP = 'O'"),
                       {{kETAB, session_.etablissementId}});
}

TdmMandatement::~TdmMandatement() = default;

db::Connection& TdmMandatement::connexion() { return dm_.MyConnection(); }

void TdmMandatement::journaliser(const QString& texte, const QString& tag) { dm_.Log('I', texte, tag); }

// ---------------------------------------------------------------- tree

TNoeudArbre TdmMandatement::ConstruireArbreBordereaux() {
    // The tree is a merge of two cursors: the slips in a, their mandates in b, both filtered alike
    // and both in ascending slip number. Changing the filter or the order of one query alone would
    // attach mandates to the wrong slip or to none.
    TNoeudArbre racine;
    racine.libelle = QStringLiteral("Bordereaux des mandats");
    racine.niveau = TNiveauNoeud::Racine;
    // Cleared before anything is read, so a tree that could not be built leaves no date from an
    // earlier build. DateTravailValide then accepts the working date, and RefusSousVerrou compares
    // it again with the date stored in the base.
    DateDernierMandatement = QDate();
    std::vector<TNoeudArbre> bordereaux;
    try {
        auto a = db::OpenStatement(
            connexion(),
            T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT, ") + T(kSommeSlip) +
                T(" AS MONTANT FROM BORDEREAUX B WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' "
                  "ORDER BY B.NUMERO"),
            {{kETAB, session_.etablissementId}});
        auto b = db::OpenStatement(
            connexion(),
            T("SELECT M.MANDAT_ID, M.NUMERO, UPPER(M.EDITE) AS EDITE, B.NUMERO AS NO_BORDEREAU, ") + T(kSommeMandat) +
                T(" AS MONTANT FROM MANDATS M JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                  "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' ORDER BY B.NUMERO, M.NUMERO"),
            {{kETAB, session_.etablissementId}});
        // b is placed on its first row once only. After that nothing but the inner loop moves it,
        // so each slip resumes where the one before it stopped.
        b->First();
        for (a->First(); !a->Eof(); a->Next()) {
            TNoeudArbre bord;
            bord.niveau = TNiveauNoeud::Bordereau;
            const bool edite = !a->FieldByName(QStringLiteral("DATE_EDITION")).IsNull();
            const int numero = static_cast<int>(a->FieldByName(QStringLiteral("NUMERO")).AsInteger());
            bord.libelle = QString::number(numero) + QStringLiteral(" du ") +
                           MainQueries::ChampDateGetText(a->FieldByName(QStringLiteral("DATE_MANDATEMENT"))) +
                           (edite ? QStringLiteral(" (Edité)") : QStringLiteral(" (A éditer)"));
            bord.noeud = {a->FieldByName(QStringLiteral("BORDEREAU_ID")).AsInteger(),
                          a->FieldByName(QStringLiteral("MONTANT")).AsCurrency(), edite};
            std::vector<TNoeudArbre> mandats;
            // Example: with slips 11 and 12 and the rows (11, 101), (11, 102), (12, 103), slip 11
            // takes 101 and 102 and stops on 103, which stays current for slip 12. A slip without
            // mandates takes nothing and does not move b.
            while (!b->Eof() && b->FieldByName(QStringLiteral("NO_BORDEREAU")).AsInteger() == numero) {
                TNoeudArbre m;
                m.niveau = TNiveauNoeud::Mandat;
                const bool mEdite = texte(*b, QStringLiteral("EDITE")) == QLatin1String("O");
                m.libelle = QStringLiteral("Mandat n° ") + b->FieldByName(QStringLiteral("NUMERO")).AsString() +
                            (texte(*b, QStringLiteral("EDITE")) == QLatin1String("N") ? QStringLiteral(" (A éditer)")
                                                                                     : QStringLiteral(" (Edité)"));
                m.noeud = {b->FieldByName(QStringLiteral("MANDAT_ID")).AsInteger(),
                           b->FieldByName(QStringLiteral("MONTANT")).AsCurrency(), mEdite};
                mandats.push_back(std::move(m));
                b->Next();
            }
            // Each node goes in first: the highest numbers show on top.
            bord.enfants.assign(mandats.rbegin(), mandats.rend());
            bordereaux.push_back(std::move(bord));
            // The date kept is that of the highest-numbered slip, the last one walked, and not the
            // latest date found. If slip 11 is dated and slip 12 is not, the result is an invalid
            // date, the one of slip 12.
            if (!a->FieldByName(QStringLiteral("DATE_MANDATEMENT")).IsNull())
                DateDernierMandatement = a->FieldByName(QStringLiteral("DATE_MANDATEMENT")).AsDate();
            else
                DateDernierMandatement = QDate();
        }
    } catch (const std::exception& e) {
        // The error stops here and the tree is still returned, with the slips already gathered:
        // the vector is declared outside the try for that. A slip whose mandates were being read
        // when the error came is not in it, because it is added only once complete.
        journaliser(QStringLiteral("PILVO : Erreur lors de la construction de l'arbre des bordereaux : ") +
                        QString::fromUtf8(e.what()),
                    QStringLiteral("TdmMandatement.ConstruireArbreBordereaux"));
    }
    // Built outside the try, so the waiting node is present and first even when the slips could
    // not be read. Its id of -1 stands where the other nodes carry the id of a slip or of a
    // mandate.
    TNoeudArbre attente;
    attente.libelle = QStringLiteral("En attente de mandatement");
    attente.niveau = TNiveauNoeud::EnAttente;
    attente.noeud = {-1, Currency(), false};
    racine.enfants.push_back(std::move(attente));
    // The merge above needs ascending numbers, the display wants the newest slip first: the order
    // is turned round here and not in the SQL.
    for (auto it = bordereaux.rbegin(); it != bordereaux.rend(); ++it) racine.enfants.push_back(std::move(*it));
    return racine;
}

// ---------------------------------------------------------------- detail lists

void TdmMandatement::ouvrirDetail(const QString& sql, const db::NamedValues& valeurs, const QString& texteErreur,
                                  const QString& tag) {
    // One dataset serves the successive detail lists, so opening a list replaces the one shown
    // before. A failure to bind or to open is logged with the caller's text and tag and goes no
    // further, which leaves the window without rows but still running.
    tqDetail_->Close();
    tqDetail_->SetSQL(sql);
    try {
        db::Bind(*tqDetail_, valeurs);
        tqDetail_->Open();
    } catch (const std::exception& e) {
        Q_UNUSED(e)
        journaliser(texteErreur, tag);
    }
}

namespace {
// The handler is attached to a column by its name, before the query is set. The name given must be
// the alias written after AS in the SELECT that follows.
void afficherMontant(db::Query& q, const QString& champ) {
    q.SetDisplayHandler(champ, &MainQueries::ChampMontantGetText);
}
void afficherDate(db::Query& q, const QString& champ) { q.SetDisplayHandler(champ, &MainQueries::ChampDateGetText); }
}  // namespace

// One set of columns covers the slips, the mandates and the liquidations, and each list supplies
// only part of it: the slips have no Fournisseur, the liquidations no Etat. The names are the
// aliases of the SELECT statements, so an alias renamed in one of them must be renamed here too.
const std::vector<TColonneGrille>& TdmMandatement::ColonnesDetail() {
    static const std::vector<TColonneGrille> c{
        {QStringLiteral("Bordereau"), QStringLiteral("Bordereau"), 0, Qt::AlignHCenter},
        {QStringLiteral("Mandat"), QStringLiteral("Mandat"), 0, Qt::AlignHCenter},
        {QStringLiteral("Liquidation"), QStringLiteral("Liquidation"), 0, Qt::AlignHCenter},
        {QStringLiteral("Imputation"), QStringLiteral("Imputation"), 0, Qt::AlignLeft},
        {QStringLiteral("Fournisseur"), QStringLiteral("Fournisseur"), 0, Qt::AlignLeft},
        {QStringLiteral("Date"), QStringLiteral("Date"), 0, Qt::AlignHCenter},
        {QStringLiteral("Montant"), QStringLiteral("Montant"), 17, Qt::AlignRight},
        {QStringLiteral("Etat"), QStringLiteral("Etat"), 10, Qt::AlignLeft},
    };
    return c;
}

void TdmMandatement::VoirListeBordereaux() {
    tqDetail_->Close();  // the handlers below name the next list's columns, not the open one's
    afficherMontant(*tqDetail_, QStringLiteral("Montant"));
    afficherDate(*tqDetail_, QStringLiteral("Date"));
    // Etat does not hold the same thing in the two lists that have it: here it is the print date
    // of the slip, null while unprinted, and in VoirListeOrdres the letter of EDITE. The same
    // handler receives both kinds.
    tqDetail_->SetDisplayHandler(QStringLiteral("Etat"), &MainQueries::ChampEditeGetText);
    // BORDEREAU_ID is selected beside the displayed columns and is not one of ColonnesDetail: it
    // carries the key of the row. The other lists do the same with MANDAT_ID and LIQUIDATION_ID.
    ouvrirDetail(T("SELECT B.NUMERO AS Bordereau, B.DATE_MANDATEMENT AS Date, ") + T(kSommeSlip) +
                     T(" AS Montant, B.DATE_EDITION AS Etat, B.BORDEREAU_ID FROM BORDEREAUX B "
                       "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' ORDER BY B.NUMERO DESC"),
                 {{kETAB, session_.etablissementId}},
                 QStringLiteral("PILVO : Erreur lors de la recherche des bordereaux de l'établissement ") +
                     session_.etablissementId,
                 QStringLiteral("TdmMandatement.VoirListeBordereaux"));
}

void TdmMandatement::VoirListeOrdres(std::int64_t bordereauId) {
    tqDetail_->Close();  // the handlers below name the next list's columns, not the open one's
    afficherMontant(*tqDetail_, QStringLiteral("Montant"));
    tqDetail_->SetDisplayHandler(QStringLiteral("Etat"), &MainQueries::ChampEditeGetText);
    // The joins give one row for each budget line, and DISTINCT folds them: the lines of a mandate
    // share its service and account, so three lines on a mandate give three identical rows and one
    // is shown. MS runs over the whole slip because a line may sit on a mandate other than the one
    // its liquidation points to. The amount is the one stored on the mandate, not a sum made here.
    ouvrirDetail(T("SELECT DISTINCT M.NUMERO AS Mandat, CONCAT(SR.CODE, ' - ', CR.NUMERO) AS Imputation, "
                   "M.MONTANT AS Montant, M.EDITE AS Etat, M.MANDAT_ID FROM MANDATS M "
                   "JOIN MANDATS MS ON MS.BORDEREAU_ID = M.BORDEREAU_ID "
                   "JOIN LIQUIDATIONS L ON L.MANDAT_ID = MS.MANDAT_ID "
                   "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND LI.REIMPUTATION_ID IS NULL "
                   "AND COALESCE(LI.MANDAT_ID, L.MANDAT_ID) = M.MANDAT_ID "
                   "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                   "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                   "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                   "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                   "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                   "WHERE M.BORDEREAU_ID = :BORDEREAU AND L.ETABLISSEMENT_ID = :ETAB ORDER BY M.NUMERO DESC"),
                 {{kETAB, session_.etablissementId}, {QStringLiteral("BORDEREAU"), bordereauId}},
                 QStringLiteral("PILVO : Erreur lors de la recherche des mandats du bordereau ") +
                     QString::number(bordereauId) + QStringLiteral(" de l'établissement ") + session_.etablissementId,
                 QStringLiteral("TdmMandatement.VoirListeOrdres"));
}

namespace {
// The common start of the two liquidation lists. It stops before WHERE, and the caller adds its
// filter and the GROUP BY that SUM requires. The aliases F and R must stay as they are, since
// kBanqueCorrecte is written against them, and the LEFT JOIN keeps liquidations that have no
// payee.
const char* const kListeLiquidations =
    "SELECT L.NUMERO AS Liquidation, F.RAISON_SOCIALE AS Fournisseur, SUM(LI.MONTANT) AS Montant, "
    "L.DATE_SAISIE AS Date, L.LIQUIDATION_ID FROM LIQUIDATIONS L "
    "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
    "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
    "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID ";
}

void TdmMandatement::VoirListeLiquidationsMandat(std::int64_t mandatId) {
    tqDetail_->Close();  // the handlers below name the next list's columns, not the open one's
    afficherMontant(*tqDetail_, QStringLiteral("Montant"));
    afficherDate(*tqDetail_, QStringLiteral("Date"));
    // A liquidation stores only its first mandate, so the search goes through the slip's mandates
    // and then keeps the lines that are on the one asked for. A liquidation with 100 on mandate 58
    // and 40 on mandate 60 is listed under both, with 100 under the first and 40 under the second.
    ouvrirDetail(T(kListeLiquidations) +
                     T("WHERE L.MANDAT_ID IN (SELECT MS.MANDAT_ID FROM MANDATS M JOIN MANDATS MS ON MS.BORDEREAU_ID = "
                       "M.BORDEREAU_ID WHERE M.MANDAT_ID = :MANDAT) AND COALESCE(LI.MANDAT_ID, L.MANDAT_ID) = :MANDAT "
                       "AND L.ETABLISSEMENT_ID = :ETAB AND LI.REIMPUTATION_ID IS NULL "
                       "GROUP BY L.LIQUIDATION_ID, L.NUMERO, F.RAISON_SOCIALE, L.DATE_SAISIE"),
                 {{kETAB, session_.etablissementId}, {QStringLiteral("MANDAT"), mandatId}},
                 QStringLiteral("PILVO : Erreur lors de la recherche des liquidations du mandats ") +
                     QString::number(mandatId) + QStringLiteral(" de l'établissement ") + session_.etablissementId,
                 QStringLiteral("TdmMandatement.VoirListeOrdres"));
}

void TdmMandatement::VoirListeLiquidationsEnAttente() {
    tqDetail_->Close();  // the handlers below name the next list's columns, not the open one's
    afficherMontant(*tqDetail_, QStringLiteral("Montant"));
    afficherDate(*tqDetail_, QStringLiteral("Date"));
    // Shares the bank condition of the run but not the rest of its conditions. The run also wants
    // a date inside the chosen range and an assignment row not given to a reassignment, so a
    // liquidation shown here can stay behind after a run. ORDER BY 1 sorts on the first column,
    // the liquidation number.
    ouvrirDetail(T(kListeLiquidations) + T("WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL AND ") +
                     T(kBanqueCorrecte) +
                     T(" GROUP BY L.LIQUIDATION_ID, L.NUMERO, F.RAISON_SOCIALE, L.DATE_SAISIE ORDER BY 1"),
                 {{kETAB, session_.etablissementId}},
                 QStringLiteral("PILVO : Erreur lors de la recherche des liquidations en attente de mandatement "),
                 QStringLiteral("TdmMandatement.VoirListeLiquidationsEnAttente"));
}

// ---------------------------------------------------------------- checks

bool TdmMandatement::PrecedentBordereauEstEdite() {
    try {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT DATE_EDITION FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                                  "AND UPPER(ORIGINE) = 'MD' ORDER BY NUMERO DESC LIMIT 1"),
                                   {{kETAB, session_.etablissementId}});
        // The last slip is the one with the highest number, whatever its date. An establishment
        // with no slip yet passes, otherwise its first run could never start.
        return q->IsEmpty() || !q->FieldByName(QStringLiteral("DATE_EDITION")).IsNull();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'impression du dernier bordereau"),
                    QStringLiteral("TdmMandatement.PrecedentBordereauEstEdite"));
        // A check that cannot be made counts as a refusal: without knowing the state of the last
        // slip, no new one is started.
        return false;
    }
}

// The locked twin of PrecedentBordereauEstEdite. FOR UPDATE holds the last slip's row until the
// transaction ends, so a second run on the same establishment waits here and then reads what the
// first one committed. Nothing is caught: a database error ends the attempt, and Mandater decides
// whether to try again.
bool TdmMandatement::DernierBordereauEditeSousVerrou() {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT DATE_EDITION FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                              "AND UPPER(ORIGINE) = 'MD' ORDER BY NUMERO DESC LIMIT 1 FOR UPDATE"),
                               {{kETAB, session_.etablissementId}});
    return q->IsEmpty() || !q->FieldByName(QStringLiteral("DATE_EDITION")).IsNull();
}

namespace {

// The petty expenses confirmed and not yet on their slip, and the other expenses of a dematerialising
// supplier validated without their invoice number: each blocks a run, before the dates are asked and
// again inside the run.
const QString kSqlMenuesEnAttente = QStringLiteral(
    "SELECT 1 FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
    "WHERE R.ETABLISSEMENT_ID = :ETAB AND UPPER(D.TYPE) = 'M' AND UPPER(R.CONFIRME) = 'O' AND D.BORDEREAU_ID IS NULL");
// Both texts end on their WHERE clause. The unlocked checks use them as they are and
// RefusSousVerrou appends its LIMIT and lock clause, so a condition added here applies before the
// dates and inside the run alike. An ORDER BY or a LIMIT added here would break the locked form.
const QString kSqlSansFacture = QStringLiteral(
    "SELECT 1 FROM LIQUIDATIONS L JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
    "WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL AND UPPER(L.ORIGINE) = 'D' "
    "AND L.NO_FACTURE = '' AND F.DEMATERIALISE = 'O'");

}  // namespace

// Returns the first reason to refuse, or nullopt when the run may go on. It must be called inside
// the attempt's transaction, after DernierBordereauEditeSousVerrou, since its locks last only as
// long as that transaction.
std::optional<QString> TdmMandatement::RefusSousVerrou() {
    // The last slip's row is already held by the caller: its date is the one the working date must reach.
    auto dernier = db::OpenStatement(connexion(),
                                     QStringLiteral("SELECT DATE_MANDATEMENT FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                                    "AND UPPER(ORIGINE) = 'MD' ORDER BY NUMERO DESC LIMIT 1 FOR UPDATE"),
                                     {{kETAB, session_.etablissementId}});
    // Locking reads: they see what another workstation committed since the window's checks, and
    // hold it until the run ends.
    if (db::Exists(connexion(), kSqlMenuesEnAttente + QStringLiteral(" LIMIT 1 LOCK IN SHARE MODE"),
                   {{kETAB, session_.etablissementId}}))
        return TexteMenuesEnAttente();
    if (db::Exists(connexion(), kSqlSansFacture + QStringLiteral(" LIMIT 1 LOCK IN SHARE MODE"),
                   {{kETAB, session_.etablissementId}}))
        return TexteSansFacture();
    // The same day is accepted: with a last slip dated 10 March, a working date of 10 March passes
    // and 9 March is refused. With no slip, or with an undated one, there is nothing to compare.
    // The date comes from the base here, not from the tree, which may have been built before
    // another user's run.
    if (!dernier->IsEmpty() && !dernier->FieldByName(QStringLiteral("DATE_MANDATEMENT")).IsNull() &&
        session_.dateTravail < dernier->FieldByName(QStringLiteral("DATE_MANDATEMENT")).AsDate())
        return TexteDateAnterieure();
    // Passing leaves the locks in place: what was just verified still holds while CreerBordereau
    // works.
    return std::nullopt;
}

bool TdmMandatement::ExisteMenueDepenseEnAttente() {
    try {
        return db::Exists(connexion(), kSqlMenuesEnAttente, {{kETAB, session_.etablissementId}});
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'existence de menues dépense en attente d'édition"),
                    QStringLiteral("TdmMandatement.ExisteMenueDepenseEnAttente"));
        // An error answers as if a petty expense were waiting, so the run is held back and not let
        // through unverified.
        return true;
    }
}

// Answers whether anything waits and gives the earliest entry date. The date is set to 1 January
// of the financial year before the search, so the caller has a usable value whatever the outcome.
// Neither the bank data nor the assignment row is looked at: true does not promise that a run will
// find something to take.
bool TdmMandatement::DatePremiereLiquidationEnAttente(QDate& date) {
    date = QDate(session_.anneeExercice, 1, 1);
    try {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT MIN(DATE_SAISIE) AS PREMIERE, COUNT(*) AS NB FROM LIQUIDATIONS "
                                                  "WHERE ETABLISSEMENT_ID = :ETAB AND MANDAT_ID IS NULL"),
                                   {{kETAB, session_.etablissementId}});
        // An aggregate without GROUP BY gives one row even over no liquidation, so emptiness is
        // read from the count and not from the dataset. The count also separates "nothing waits"
        // from "liquidations wait but none has a date", where MIN is null and 1 January stands.
        if (q->FieldByName(QStringLiteral("NB")).AsInteger() == 0) return false;
        if (!q->FieldByName(QStringLiteral("PREMIERE")).IsNull())
            date = q->FieldByName(QStringLiteral("PREMIERE")).AsDate();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// The unlocked form of the invoice check. As with the petty expenses, an error answers true and so
// blocks the run.
bool TdmMandatement::ExisteLiquidationSansFacture() {
    try {
        return db::Exists(connexion(), kSqlSansFacture, {{kETAB, session_.etablissementId}});
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'existence de liquidations sur DAO diverses dépenses "
                                   "en dématérialisation de factures"),
                    QStringLiteral("TdmMandatement.ExisteLiquidationSansFacture"));
        return true;
    }
}

// Relies on DateDernierMandatement, which ConstruireArbreBordereaux fills: the answer is as recent
// as the last tree built. An invalid date, left by an establishment without slips or by an undated
// last slip, lets any working date through.
bool TdmMandatement::DateTravailValide() const {
    return !DateDernierMandatement.isValid() || session_.dateTravail >= DateDernierMandatement;
}

// The reverse of kBanqueCorrecte for waiting liquidations up to the end date, so a change in one
// must be carried to the other. In both, a null RIB_OK counts as correct, a payee without his link
// as incorrect, and the origins M, D and R are exempt. There is no lower date: a liquidation
// entered before the start of the range counts too.
bool TdmMandatement::ExisteLiquidationsIncorrectes(const QDate& fin) {
    try {
        return db::Exists(connexion(),
                          QStringLiteral("SELECT 1 FROM LIQUIDATIONS L JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                                         "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                                         "WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL AND L.DATE_SAISIE <= :FIN "
                                         "AND UPPER(L.ORIGINE) NOT IN ('M', 'D', 'R') "
                                         "AND ((L.TIERS_ID IS NULL AND F.RIB_OK = 'N') "
                                         "OR (L.TIERS_ID IS NOT NULL AND (R.TIERS_ID IS NULL OR R.RIB_OK = 'N')))"),
                          {{kETAB, session_.etablissementId}, {QStringLiteral("FIN"), fin}});
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'existence de liquidations avec infos bancaires incorrectes"),
                    QStringLiteral("TdmMandatement.ExisteLiquidationsIncorrectes"));
        // Here an error answers false, unlike the blocking checks: in Mandater the result only
        // adds a notice to the outcome and refuses nothing.
        return false;
    }
}

// Runs before the dates are asked and gives the first refusal met, so a user with two problems
// sees the second one after solving the first. It takes no lock: a null result lets the window go
// on but does not bind the run, which checks again for itself.
std::optional<QString> TdmMandatement::VerifierAvantMandatement() {
    if (!PrecedentBordereauEstEdite())
        return TextePrecedentNonEdite();
    if (ExisteMenueDepenseEnAttente()) return TexteMenuesEnAttente();
    // Only the presence of a waiting liquidation matters in this method; the date received is not
    // used further.
    QDate premiere;
    if (!DatePremiereLiquidationEnAttente(premiere)) return TexteAucuneLiquidation();
    if (ExisteLiquidationSansFacture()) return TexteSansFacture();
    if (!DateTravailValide()) return TexteDateAnterieure();
    return std::nullopt;
}

// ---------------------------------------------------------------- the run

int TdmMandatement::GetNumeroBordereau() {
    // The next number is the establishment's highest slip number plus one, so 41 gives 42. It is
    // read inside the attempt: if the base rejects it as a duplicate key, Mandater starts again
    // and the maximum is read afresh.
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              QStringLiteral("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                                             "AND ORIGINE = 'MD'"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

int TdmMandatement::GetNumeroMandat() {
    // Mandate numbers run through the whole establishment and do not restart with each slip.
    // CreerMandats reads this once and counts on from it by itself.
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              QStringLiteral("SELECT MAX(NUMERO) FROM MANDATS WHERE ETABLISSEMENT_ID = :ETAB"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

// Must run inside a transaction that the caller rolls back when -1 comes back. The slip is
// inserted first because the mandates carry its id, and only then is it known whether there was
// anything to put on it; the -1 return leaves the inserted row to the rollback.
std::int64_t TdmMandatement::CreerBordereau(const QDate& debut, const QDate& fin) {
    const std::int64_t id = dm_.GetNewId();
    const int numero = GetNumeroBordereau();
    // The running totals of the earlier slips, null when none came before. Read apart from the
    // insert, so that the run holds no lock on the earlier slips' rows.
    const db::NamedValues cle{{kETAB, session_.etablissementId}, {QStringLiteral("NUMERO"), numero}};
    // The strict comparison with the new number keeps this slip out of its own earlier totals.
    // These figures are frozen on the slip when it is made, and the printed slip reads them from
    // there.
    auto totaux = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SUM(M.MONTANT) AS TOTAL_ANTERIEURS, SUM(M.NB_PIECES) AS TOTAL_NB_PIECES_ANTERIEURS "
                       "FROM MANDATS M JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' AND B.NUMERO < :NUMERO"),
        cle);
    // A rejection counts once it is itself on a slip, that is when REJETS carries a BORDEREAU_ID.
    // Reimputation lines are left out, as they are in the amounts of the tree.
    auto rejets = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SUM(LI.MONTANT) AS TOTAL_REJETS FROM LIQUIDATIONS_IMPUTATIONS LI "
                       "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                       "JOIN REJETS RJ ON RJ.REJET_ID = L.REJET_ID AND RJ.BORDEREAU_ID IS NOT NULL "
                       "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "WHERE LI.REIMPUTATION_ID IS NULL AND B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' "
                       "AND B.NUMERO < :NUMERO"),
        cle);
    // SUM over no row gives null, and that null is passed on as it is: "no earlier slip" stays
    // distinct from a total of zero.
    const auto valeur = [](db::Dataset& q, const char* champ) {
        const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
        return f.IsNull() ? db::Value() : db::Value(f.AsString());
    };
    // DATE_EDITION starts null, which marks the slip as still to be printed. Until
    // MarquerBordereauEdite fills it, the check on the last slip refuses another run.
    db::Run(connexion(),
            QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, NUMERO, DATE_MANDATEMENT, ORIGINE, ETABLISSEMENT_ID, "
                           "TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS, TOTAL_NB_PIECES_REJETS, DATE_EDITION) "
                           "VALUES (:ID, :NUMERO, :DATE, 'MD', :ETAB, :TA, :TNA, :TR, 0, NULL)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("NUMERO"), numero},
             {QStringLiteral("DATE"), session_.dateTravail},
             {kETAB, session_.etablissementId},
             {QStringLiteral("TA"), valeur(*totaux, "TOTAL_ANTERIEURS")},
             {QStringLiteral("TNA"), valeur(*totaux, "TOTAL_NB_PIECES_ANTERIEURS")},
             {QStringLiteral("TR"), valeur(*rejets, "TOTAL_REJETS")}});
    const int n = CreerMandats(id, debut, fin);
    if (n <= 0) return -1;
    // Comes after CreerMandats because it reads what that method has just written: the mandate of
    // each liquidation, its NB_PIECES_MODIFIE and the piece count of the mandates, from which it
    // subtracts.
    RegrouperPiecesMenuesDepenses(id);
    return id;
}

namespace {

// The liquidations a run takes: the establishment's waiting liquidations entered in the range, with
// their assignment row and the bank condition of the waiting list.
const char* const kPrises =
    "L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NULL AND L.DATE_SAISIE >= :DEBUT AND L.DATE_SAISIE <= :FIN "
    "AND EXISTS (SELECT 1 FROM LIQUIDATIONS_AFFECTATIONS LA WHERE LA.LIQUIDATION_ID = L.LIQUIDATION_ID "
    "AND LA.DONNE_A_REAFFECTATION_ID IS NULL) AND ";

// The selection of a run is cut into fragments that fit together: these joins supply the aliases
// F, R, LI and I, and kPrises ends on AND so that kBanqueCorrecte can follow. The pairs, the
// marking of the lines, the check for lines left out and the expected count are built on the same
// joins and conditions, so they agree on what is taken.
const char* const kJointuresPrises =
    " JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
    "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
    "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND LI.REIMPUTATION_ID IS NULL "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID ";

// The service and account pairs of the lines taken, in the order their mandates are numbered.
const char* const kPaires =
    "SELECT I.SERVICE_ID, I.COMPTE_ID FROM LIQUIDATIONS L %1"
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "WHERE %2 GROUP BY I.SERVICE_ID, I.COMPTE_ID, SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO "
    "ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, I.SERVICE_ID, I.COMPTE_ID";

// The lines of the slip's mandates, read from the slip's mandates on: whatever the server's statistics
// say of tables the run has just filled (a plan that scanned every liquidation of the base, and the
// slip's mandates for each line, took minutes in a base of several establishments).
const char* const kLignesBordereau =
    "FROM MANDATS M STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
    "STRAIGHT_JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE M.BORDEREAU_ID = :BORDEREAU ";

}  // namespace

// Every line of a slip is on the one mandate of its service and account; a liquidation whose lines
// fall on several pairs is on several mandates, its own MANDAT_ID (and its supporting documents)
// on the first of them. A mandate's amount is the sum of its lines and its pieces those of the
// liquidations it leads, so that the tree, the lists, the printed mandates and the slip journal
// all read the same figures. Written set by set: the mandates first, then the lines, the
// liquidations' snapshot and the counters, each in one statement.
int TdmMandatement::CreerMandats(std::int64_t bordereauId, const QDate& debut, const QDate& fin) {
    // This condition contains L.MANDAT_ID IS NULL, so it finds the run's liquidations only until
    // they receive their mandate. The statements that use it must therefore stay ahead of the
    // update of LIQUIDATIONS further down.
    const QString prises = T(kPrises) + T(kBanqueCorrecte);
    const db::NamedValues plage{{kETAB, session_.etablissementId},
                                {QStringLiteral("DEBUT"), debut},
                                {QStringLiteral("FIN"), fin}};
    // Both fragments are put in by a single arg call, which replaces %1 and %2 in one pass. The
    // sort of this query fixes the numbering of the mandates, and through it which mandate is the
    // first of a liquidation spread over several.
    auto paires = db::OpenStatement(connexion(), T(kPaires).arg(T(kJointuresPrises), prises), plage);
    // Zero tells CreerBordereau that nothing could be taken; it answers -1 and Mandater reports
    // that no liquidation is waiting.
    if (paires->IsEmpty()) return 0;

    // One mandate per pair, numbered on from the establishment's last mandate.
    auto insMandat = db::NewStatement(connexion(),
                                      QStringLiteral("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, "
                                                     "MONTANT, NB_PIECES) VALUES (:MANDAT, :ETAB, :BORDEREAU, :NUMERO, 'N', 0, 0)"));
    // Read once, before the first insert, then increased by the loop: with 57 as the highest
    // number and three pairs, the mandates are 58, 59 and 60. Reading the maximum again inside the
    // loop while also adding nbMandats would leave gaps.
    const int premierNumero = GetNumeroMandat();
    QStringList correspondance;
    int nbMandats = 0;
    for (paires->First(); !paires->Eof(); paires->Next()) {
        const std::int64_t mandatId = dm_.GetNewId();
        db::Bind(*insMandat, {{QStringLiteral("MANDAT"), mandatId},
                              {kETAB, session_.etablissementId},
                              {QStringLiteral("BORDEREAU"), bordereauId},
                              {QStringLiteral("NUMERO"), premierNumero + nbMandats}});
        // The amount and the pieces go in as zero, since the lines are not linked yet. They are
        // computed in one statement once lines and liquidations point to their mandates.
        insMandat->ExecSQL();
        // Each pair is kept as a small JSON array of service, account and mandate, for example
        // [12,5,9001]. The three parts are integers, so nothing needs quoting, and the whole list
        // travels to the server as one parameter.
        correspondance << QStringLiteral("[%1,%2,%3]")
                              .arg(paires->FieldByName(QStringLiteral("SERVICE_ID")).AsInteger())
                              .arg(paires->FieldByName(QStringLiteral("COMPTE_ID")).AsInteger())
                              .arg(mandatId);
        ++nbMandats;
    }
    // The result of the pairs query is released here; from now on the pairs of the run are those
    // in correspondance, even if another user's line would give a new one.
    paires.reset();

    // Each plain line goes on the mandate of its pair, found by key in this connection's own table of
    // the run's pairs (a temporary table: no other user sees it, no commit is implied).
    db::Run(connexion(), QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS T_MANDATS_PAIRES (SERVICE_ID BIGINT NOT NULL, "
                                        "COMPTE_ID BIGINT NOT NULL, MANDAT_ID BIGINT NOT NULL, PRIMARY KEY (SERVICE_ID, COMPTE_ID)) "
                                        "ENGINE=MEMORY"));
    // The table stays with the connection after the run, and a MEMORY table is not covered by a
    // rollback, so the pairs of an earlier attempt can still be in it. Left there, they would
    // clash on the primary key or send lines to mandates that no longer exist.
    db::Run(connexion(), QStringLiteral("DELETE FROM T_MANDATS_PAIRES"));
    db::Run(connexion(),
            QStringLiteral("INSERT INTO T_MANDATS_PAIRES (SERVICE_ID, COMPTE_ID, MANDAT_ID) SELECT SERVICE_ID, COMPTE_ID, MANDAT_ID "
                           "FROM JSON_TABLE(:PAIRES, '$[*]' COLUMNS (SERVICE_ID BIGINT PATH '$[0]', COMPTE_ID BIGINT PATH '$[1]', "
                           "MANDAT_ID BIGINT PATH '$[2]')) P"),
            {{QStringLiteral("PAIRES"), QLatin1Char('[') + correspondance.join(QLatin1Char(',')) + QLatin1Char(']')}});
    // Only the lines are linked at this point. The liquidations keep a null MANDAT_ID, so the two
    // statements below can still find them with the same condition.
    db::Run(connexion(),
            T("UPDATE LIQUIDATIONS L") + T(kJointuresPrises) +
                T("JOIN T_MANDATS_PAIRES P ON P.SERVICE_ID = I.SERVICE_ID AND P.COMPTE_ID = I.COMPTE_ID "
                  "SET LI.MANDAT_ID = P.MANDAT_ID WHERE ") +
                prises,
            plage);
    const db::NamedValues bordereau{{QStringLiteral("BORDEREAU"), bordereauId}};
    // A liquidation is taken whole or not at all: a line added meanwhile by another user on a pair
    // the run did not see would be left behind.
    if (db::Exists(connexion(), T("SELECT 1 FROM LIQUIDATIONS L") + T(kJointuresPrises) + T("WHERE LI.MANDAT_ID IS NULL AND ") + prises,
                   plage))
        throw EDBRetenter(QStringLiteral("La liquidation a été modifiée par un autre utilisateur"));

    // The liquidation: its first mandate and the snapshot of whoever is paid. A liquidation is taken
    // only while no other run took it: a concurrent run that committed first leaves fewer rows to
    // update, and this attempt is tried again.
    const std::int64_t attendues = db::ScalarInteger(
        connexion(), T("SELECT COUNT(DISTINCT L.LIQUIDATION_ID) FROM LIQUIDATIONS L") + T(kJointuresPrises) + T("WHERE ") + prises,
        plage);
    // A liquidation with lines on mandates 58 and 60 receives 58, the lowest number. Name and bank
    // data are copied as they are now, from the supplier when there is no payee and from the
    // payee's link otherwise, so later changes to those records do not alter the slip. Each row
    // goes from a null MANDAT_ID to a value, so the number of rows updated is the number of
    // liquidations taken.
    const std::int64_t prisesLiquidations = db::Run(
        connexion(),
        QStringLiteral(
            "UPDATE LIQUIDATIONS L JOIN (SELECT LI.LIQUIDATION_ID, MIN(M.NUMERO) AS NUMERO FROM MANDATS M "
            "STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID WHERE M.BORDEREAU_ID = :BORDEREAU "
            "GROUP BY LI.LIQUIDATION_ID) X "
            "ON X.LIQUIDATION_ID = L.LIQUIDATION_ID "
            "JOIN MANDATS M ON M.BORDEREAU_ID = :BORDEREAU AND M.NUMERO = X.NUMERO "
            "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
            "LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC FTA ON FTA.FOURNISSEUR_ID = L.FOURNISSEUR_ID AND FTA.ETABLISSEMENT_ID = :ETAB "
            "LEFT JOIN TIERS T ON T.TIERS_ID = L.TIERS_ID "
            "LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
            "SET L.MANDAT_ID = M.MANDAT_ID, L.NB_PIECES_MODIFIE = L.NB_PIECES, "
            "L.RAISON_FOURNISSEUR_MANDAT = COALESCE(F.RAISON_SOCIALE, ''), L.TOTAL_FOURNISSEUR = COALESCE(FTA.LIQUIDE_EXERCICE, 0), "
            "L.RAISON_TIERS_MANDAT = IF(L.TIERS_ID IS NULL, NULL, COALESCE(T.RAISON_SOCIALE, '')), "
            "L.RIB_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.RIB, R.RIB), ''), "
            "L.DOMICILIATION_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.DOMICILIATION, R.DOMICILIATION), ''), "
            "L.SEPA_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.SEPA, R.SEPA), ''), "
            "L.BIC_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.BIC, R.BIC), ''), "
            "L.IBAN_MANDAT = COALESCE(IF(L.TIERS_ID IS NULL, F.IBAN, R.IBAN), '') "
            "WHERE L.MANDAT_ID IS NULL"),
        {{QStringLiteral("BORDEREAU"), bordereauId}, {kETAB, session_.etablissementId}});
    // Example: 12 liquidations expected and 11 updated means that one was taken in between. The
    // exception undoes the whole attempt, the mandates and links already written included, and
    // Mandater begins again with a fresh selection.
    if (prisesLiquidations != attendues)
        throw EDBRetenter(QStringLiteral("La liquidation a été mandatée par un autre utilisateur"));

    // Each mandate: the sum of its lines, the pieces of the liquidations it leads (once each).
    db::Run(connexion(),
            QStringLiteral("UPDATE MANDATS M "
                           "LEFT JOIN (SELECT LI.MANDAT_ID, SUM(LI.MONTANT) AS MONTANT FROM MANDATS MM "
                           "STRAIGHT_JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = MM.MANDAT_ID WHERE MM.BORDEREAU_ID = :BORDEREAU "
                           "GROUP BY LI.MANDAT_ID) A ON A.MANDAT_ID = M.MANDAT_ID "
                           "LEFT JOIN (SELECT L.MANDAT_ID, SUM(COALESCE(L.NB_PIECES_MODIFIE, 0)) AS PIECES FROM MANDATS MM "
                           "STRAIGHT_JOIN LIQUIDATIONS L ON L.MANDAT_ID = MM.MANDAT_ID WHERE MM.BORDEREAU_ID = :BORDEREAU "
                           "GROUP BY L.MANDAT_ID) P ON P.MANDAT_ID = M.MANDAT_ID "
                           "SET M.MONTANT = COALESCE(A.MONTANT, 0), M.NB_PIECES = COALESCE(P.PIECES, 0) "
                           "WHERE M.BORDEREAU_ID = :BORDEREAU"),
            bordereau);

    // The suppliers: the date of their last mandate, and what was waiting for it (a line charged to a
    // reversal mandate within its amount never counted there; the part beyond it, DEPASSEMENT "O", did).
    db::Run(connexion(),
            QStringLiteral("UPDATE FOURNISSEURS F JOIN (SELECT DISTINCT L.FOURNISSEUR_ID FROM MANDATS M "
                           "STRAIGHT_JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID WHERE M.BORDEREAU_ID = :BORDEREAU) X "
                           "ON X.FOURNISSEUR_ID = F.FOURNISSEUR_ID SET F.DATE_MANDAT = :DATE"),
            {{QStringLiteral("BORDEREAU"), bordereauId}, {QStringLiteral("DATE"), session_.dateTravail}});
    // The amounts are summed by supplier before the join, so each supplier's counter is reduced
    // once. Example: lines of 100 without a reversal mandate, 40 within one and 10 beyond it take
    // 110 off LIQUIDE_EN_COURS. A supplier with only lines of the second kind gives no row and is
    // left untouched.
    db::Run(connexion(),
            T("UPDATE FOURNISSEUR_TRAVAILLE_AVEC FTA JOIN (SELECT L.FOURNISSEUR_ID, SUM(LI.MONTANT) AS MONTANT ") +
                T(kLignesBordereau) +
                T("AND (LI.MANDAT_EXTOURNE_ID IS NULL OR UPPER(LI.DEPASSEMENT) = 'O') GROUP BY L.FOURNISSEUR_ID) X "
                  "ON X.FOURNISSEUR_ID = FTA.FOURNISSEUR_ID "
                  "SET FTA.LIQUIDE_EN_COURS = FTA.LIQUIDE_EN_COURS - X.MONTANT WHERE FTA.ETABLISSEMENT_ID = :ETAB"),
            {{QStringLiteral("BORDEREAU"), bordereauId}, {kETAB, session_.etablissementId}});

    // Every line of the slip's liquidations moves from liquidated to charged on its budget line; a
    // line charged to a reversal mandate within its amount moves the reversal counters instead.
    db::Run(connexion(),
            T("UPDATE IMPUTATIONS I JOIN (SELECT LI.IMPUTATION_ID, "
              "SUM(CASE WHEN LI.MANDAT_EXTOURNE_ID IS NULL OR UPPER(LI.DEPASSEMENT) = 'O' THEN LI.MONTANT ELSE 0 END) AS ORDINAIRE, "
              "SUM(CASE WHEN LI.MANDAT_EXTOURNE_ID IS NULL OR UPPER(LI.DEPASSEMENT) = 'O' THEN 0 ELSE LI.MONTANT END) AS EXTOURNE ") +
                T(kLignesBordereau) +
                T("GROUP BY LI.IMPUTATION_ID) X ON X.IMPUTATION_ID = I.IMPUTATION_ID "
                  "SET I.LIQUIDATIONS_EN_COURS = I.LIQUIDATIONS_EN_COURS - X.ORDINAIRE, "
                  "I.CHARGES_BRUTES = I.CHARGES_BRUTES + X.ORDINAIRE, "
                  "I.LIQUIDATIONS_EN_COURS_EXTOURNE = I.LIQUIDATIONS_EN_COURS_EXTOURNE - X.EXTOURNE, "
                  "I.CHARGES_BRUTES_EXTOURNE = I.CHARGES_BRUTES_EXTOURNE + X.EXTOURNE"),
            bordereau);

    // The procurement split of a market liquidation moves once, whatever the number of its pairs:
    // the split is the whole liquidation's.
    if (epcp_) {
        // The lines of the slip repeat a liquidation that is on several mandates; DISTINCT brings
        // it back to one row. Without it the counters of its split would move once for each line.
        // Lines charged to a reversal mandate do not bring their liquidation in.
        auto marches = db::OpenStatement(
            connexion(),
            T("SELECT DISTINCT L.LIQUIDATION_ID, L.NUMERO ") + T(kLignesBordereau) +
                T("AND LI.MANDAT_EXTOURNE_ID IS NULL AND EXISTS (SELECT 1 FROM LIQUIDATIONS_AFFECTATIONS LA "
                  "WHERE LA.LIQUIDATION_ID = L.LIQUIDATION_ID AND LA.DONNE_A_REAFFECTATION_ID IS NULL AND LA.MARCHE = 'O') "
                  "ORDER BY L.NUMERO, L.LIQUIDATION_ID"),
            bordereau);
        if (!marches->IsEmpty()) {
            // Created only when there is at least one market liquidation, and shared by the whole
            // walk.
            TInstanceAffectationMarche marche(dm_, session_);
            for (marches->First(); !marches->Eof(); marches->Next())
                MajCumulsMarche(marches->FieldByName(QStringLiteral("LIQUIDATION_ID")).AsInteger(), *marche);
        }
    }
    return nbMandats;
}

// Moves the split of one liquidation from liquidated to mandated. The counters are increased and
// decreased, not recomputed, so a second call for the same liquidation would move the amounts
// twice; the caller's DISTINCT prevents it.
void TdmMandatement::MajCumulsMarche(std::int64_t liquidationId, TdmAffectationMarche& marche) {
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT, NM.RUBRIQUE_MARCHE_ID, NM.PROCEDURE_ACHAT_ID "
                       "FROM LIQUIDATION_SUR_MARCHE LSM "
                       "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                       "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                       "WHERE LA.LIQUIDATION_ID = :LIQ"),
        {{QStringLiteral("LIQ"), liquidationId}});
    for (q->First(); !q->Eof(); q->Next()) {
        // The flag of each split row picks the pair of counters. A row of 250 flagged "O" adds 250
        // to mandate_epcp and takes 250 off liquide_epcp; with any other value or a null, the same
        // happens on mandate_non_prevu and liquide_non_prevu.
        const bool epa = texte(*q, QStringLiteral("EPCP")) == QLatin1String("O");
        const Currency montant = q->FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        // The two calls do not use the same key: the increase is addressed by heading and
        // procedure, the decrease by nomenclature entry. The query brings back the three ids for
        // this reason.
        marche.IncrementerCumul(q->FieldByName(QStringLiteral("RUBRIQUE_MARCHE_ID")).AsInteger(),
                                q->FieldByName(QStringLiteral("PROCEDURE_ACHAT_ID")).AsInteger(),
                                epa ? QStringLiteral("mandate_epcp") : QStringLiteral("mandate_non_prevu"), montant);
        marche.DecrementerCumul(q->FieldByName(QStringLiteral("NOMENCLATURE_MARCHE_ID")).AsInteger(),
                                epa ? QStringLiteral("liquide_epcp") : QStringLiteral("liquide_non_prevu"), montant);
    }
}

void TdmMandatement::RegrouperPiecesMenuesDepenses(std::int64_t bordereauId) {
    // Petty expense liquidations with the same reference share their original documents, which are
    // counted once. The sort puts equal references side by side, with the lowest mandate and
    // liquidation first, and the walk depends on it because it remembers one reference only.
    // PIECES is read here, before the updates set the counts to zero.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT DISTINCT L.LIQUIDATION_ID, COALESCE(L.REFERENCE, '') AS REFERENCE, B.NUMERO AS NO_BORDEREAU, "
                       "M.NUMERO AS NO_MANDAT, M.MANDAT_ID, L.NUMERO, COALESCE(L.NB_PIECES_MODIFIE, 0) AS PIECES FROM MANDATS M "
                       "STRAIGHT_JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "WHERE M.BORDEREAU_ID = :BORDEREAU AND UPPER(L.ORIGINE) = 'M' "
                       "ORDER BY REFERENCE, M.NUMERO, L.NUMERO, L.LIQUIDATION_ID"),
        {{QStringLiteral("BORDEREAU"), bordereauId}});
    bool premier = true;
    QString reference, bordereau, mandat;
    for (q->First(); !q->Eof(); q->Next()) {
        // Example: three liquidations with one reference, on mandates 58, 58 and 60, carry 2, 1
        // and 3 pieces. The first keeps its 2 and leads the group; the other two drop to 0,
        // mandate 58 loses 1 and mandate 60 loses 3.
        const QString ref = texte(*q, QStringLiteral("REFERENCE"));
        // The walk's first liquidation always leads a group, an empty reference included.
        if (premier || ref != reference) {
            premier = false;
            reference = ref;
            // The slip and mandate kept are those of the group's leader: the comment written on
            // the followers sends the reader to the mandate where the original is attached.
            bordereau = q->FieldByName(QStringLiteral("NO_BORDEREAU")).AsString();
            mandat = q->FieldByName(QStringLiteral("NO_MANDAT")).AsString();
            continue;
        }
        // The comment replaces the one the liquidation had. Both counts are set to zero:
        // NB_PIECES_MODIFIE is the one the mandates and the print read.
        db::Run(connexion(),
                QStringLiteral("UPDATE LIQUIDATIONS SET COMMENTAIRE = :COMMENTAIRE, NB_PIECES = 0, NB_PIECES_MODIFIE = 0 "
                               "WHERE LIQUIDATION_ID = :LIQ"),
                {{QStringLiteral("COMMENTAIRE"),
                  QStringLiteral("Cf original joint BORD ") + bordereau + QStringLiteral(" mandat ") + mandat},
                 {QStringLiteral("LIQ"), q->FieldByName(QStringLiteral("LIQUIDATION_ID")).AsInteger()}});
        // Its mandate counts the pieces it no longer carries.
        db::Run(connexion(), QStringLiteral("UPDATE MANDATS SET NB_PIECES = NB_PIECES - :PIECES WHERE MANDAT_ID = :MANDAT"),
                {{QStringLiteral("PIECES"), q->FieldByName(QStringLiteral("PIECES")).AsInteger()},
                 {QStringLiteral("MANDAT"), q->FieldByName(QStringLiteral("MANDAT_ID")).AsInteger()}});
    }
}

// Runs the whole mandating, starting over in a new transaction when another user got in the way,
// up to nbTentatives times. Business refusals come back in the result; an unexpected error is
// logged and thrown on. With nbTentatives below 1 nothing is tried and the outcome is Concurrence.
TResultatMandatement TdmMandatement::Mandater(const QDate& debut, const QDate& fin, int nbTentatives) {
    TResultatMandatement r;
    bool aucune = false;
    for (int tentative = 1; tentative <= nbTentatives && !aucune; ++tentative) {
        r.tentatives = tentative;
        try {
            // Declared inside the try, so it is destroyed, and the attempt rolled back, before a
            // catch block runs and before the next attempt starts.
            Tentative transaction(dm_);
            // The window checked the last slip before asking the dates; another user's run may have made one
            // since, and a retry after his commit would otherwise leave two slips awaiting their print.
            if (!DernierBordereauEditeSousVerrou()) {
                // A refusal is final and is not retried. Returning from here also releases the row
                // locks, through the rollback of the guard.
                r.issue = TIssueMandatement::PrecedentNonEdite;
                r.message = TextePrecedentNonEdite();
                return r;
            }
            // The other checks the window made before the dates, made again in the same way.
            if (auto refus = RefusSousVerrou()) {
                // The message says which condition failed, while the issue is the same for the
                // different reasons.
                r.issue = TIssueMandatement::Refuse;
                r.message = *refus;
                return r;
            }
            const std::int64_t id = CreerBordereau(debut, fin);
            if (id == -1) {
                // The slip inserted goes with the rollback, on leaving this attempt.
                r.issue = TIssueMandatement::Aucune;
                r.message = TexteAucuneLiquidation();
                // Ends the loop without returning at once: continue leaves the block, the
                // transaction is rolled back, and only then does the code after the loop look for
                // incorrect bank data.
                aucune = true;
                continue;
            }
            // CreerBordereau gives back the id alone, so the number and the count of mandates are
            // read again, before the commit and therefore from this attempt's own rows.
            r.numeroBordereau = static_cast<int>(db::ScalarInteger(
                connexion(), QStringLiteral("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :ID"),
                {{QStringLiteral("ID"), id}}));
            r.nbMandats = static_cast<int>(db::ScalarInteger(
                connexion(), QStringLiteral("SELECT COUNT(*) FROM MANDATS WHERE BORDEREAU_ID = :ID"),
                {{QStringLiteral("ID"), id}}));
            // Nothing is final before this line. An EDBRetenter or a conflict coming out of the
            // commit is treated like one raised earlier: the loop goes round again.
            dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
            // The outcome is filled in after the commit, so a failed attempt is not reported as a
            // slip created.
            r.issue = TIssueMandatement::Cree;
            r.bordereauId = id;
            r.message.clear();
            // Liquidations left out for their bank data do not stop a run. The user learns of them
            // with the result, when the others are already on their slip.
            r.liquidationsIncorrectes = ExisteLiquidationsIncorrectes(fin);
            return r;
        } catch (const EDBRetenter&) {
        } catch (const db::DbDuplicateKey&) {
        } catch (const db::DbConflict&) {
        } catch (const std::exception& e) {
            // The three empty handlers above absorb the failures worth another attempt and must
            // stay ahead of this one, since handlers are tried in order. The rollback has already
            // happened when this line runs, so the log entry is not undone with the attempt.
            journaliser(QStringLiteral("PILVO : Erreur lors de la phase de mandatement => ") + QString::fromUtf8(e.what()),
                        QStringLiteral("TfrmVisuMandatement.EditionBordereau"));
            throw;
        }
    }
    if (aucune) {
        // Nothing taken may be because every waiting liquidation's bank data is flagged incorrect: the
        // user is told that too.
        r.liquidationsIncorrectes = ExisteLiquidationsIncorrectes(fin);
        return r;
    }
    // Reached when the attempts are used up and each of them ended on a failure that allows a
    // retry. Any number read during a failed attempt belongs to a slip that was rolled back, and
    // the id is set to -1 to say that there is none.
    r.issue = TIssueMandatement::Concurrence;
    r.bordereauId = -1;
    r.message = QStringLiteral(
        "Impossible de générer le bordereau de mandats en attente. Les informations que vous manipulez ont été "
        "modifiées par un autre utilisateur. Pensez à rafraîchir votre affichage.");
    return r;
}

// ---------------------------------------------------------------- print marks

bool TdmMandatement::CurrentBordereauEstEdite(std::int64_t bordereauId) {
    try {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT DATE_EDITION FROM BORDEREAUX WHERE BORDEREAU_ID = :ID"),
                                   {{QStringLiteral("ID"), bordereauId}});
        // An unknown id counts as printed, so ImprimerBordereau has nothing to mark. An error
        // below answers false, and the marking is then attempted.
        return q->IsEmpty() || !q->FieldByName(QStringLiteral("DATE_EDITION")).IsNull();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'impression d'un bordereau"),
                    QStringLiteral("TdmMandatement.CurrentBordereauEstEdite"));
        return false;
    }
}

bool TdmMandatement::CurrentMandatsSontEdite(std::int64_t bordereauId) {
    try {
        // One mandate stands for the whole slip: MarquerMandatsEdites marks the mandates of a slip
        // in a single statement, so the first by number tells the state of the others.
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT UPPER(EDITE) AS EDITE FROM MANDATS WHERE BORDEREAU_ID = :ID "
                                                  "ORDER BY NUMERO LIMIT 1"),
                                   {{QStringLiteral("ID"), bordereauId}});
        // A slip without mandates counts as done and does not block its own printing. A null flag
        // reads as not printed.
        return q->IsEmpty() || texte(*q, QStringLiteral("EDITE")) == QLatin1String("O");
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors du test de l'impression des mandats d'un bordereau"),
                    QStringLiteral("TdmMandatement.CurrentMandatsSontEdite"));
        return false;
    }
}

// The date written is the session's working date, not the computer's. Filling it is what allows
// the next run, as the check on the last slip only asks whether it is null.
void TdmMandatement::MarquerBordereauEdite(std::int64_t bordereauId) {
    db::Run(connexion(), QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = :DATE WHERE BORDEREAU_ID = :ID"),
            {{QStringLiteral("DATE"), session_.dateTravail}, {QStringLiteral("ID"), bordereauId}});
}

void TdmMandatement::MarquerMandatsEdites(std::int64_t bordereauId) {
    db::Run(connexion(), QStringLiteral("UPDATE MANDATS SET EDITE = 'O' WHERE BORDEREAU_ID = :ID"),
            {{QStringLiteral("ID"), bordereauId}});
}

// Prints the mandates, the slip or both, according to type. The marks are written first and the
// printing is done by the imprimer callback while the transaction is still open, so marks and
// printing succeed or fail together. Concurrent changes come back as an outcome; other exceptions
// leave the method after the rollback.
TResultatImpression TdmMandatement::ImprimerBordereau(std::int64_t bordereauId, TTypeImpression type,
                                                      const TImprimer& imprimer) {
    TResultatImpression r;
    try {
        Tentative transaction(dm_);
        // The slip alone is refused until its mandates are printed. When both are asked for there
        // is no such test, since the mandates are marked in this same call.
        if (type == TTypeImpression::Bordereau && !CurrentMandatsSontEdite(bordereauId)) {
            r.issue = TIssueImpression::Refuse;
            r.message = QStringLiteral("Vous devez d'abord éditer les mandats avant d'éditer le bordereau lui-même");
            return r;
        }
        // Sets the statements and the parameter without opening the datasets. If they are opened
        // inside the callback, they run on the same connection and read the print date written
        // below, although it is not committed yet.
        PreparerEditionBordereau(bordereauId);
        // True suits the printing of the slip alone, where the refusal above has already verified
        // the mandates. For the other types the real state is read before the marking; read after
        // it, the callback would be told that first prints are reprints.
        bool mandatsDejaEdites = true;
        if (type != TTypeImpression::Bordereau) {
            mandatsDejaEdites = CurrentMandatsSontEdite(bordereauId);
            if (!mandatsDejaEdites) MarquerMandatsEdites(bordereauId);
        }
        // A slip that already has a print date keeps it: printing it again does not move the date
        // of its first printing.
        if (type != TTypeImpression::Mandats && !CurrentBordereauEstEdite(bordereauId)) MarquerBordereauEdite(bordereauId);
        if (!imprimer(mandatsDejaEdites)) {
            r.issue = TIssueImpression::NonImprime;
            return r;  // the guard rolls the marks back
        }
        // The commit follows the printing. If it fails, the marks are undone and the outcome is
        // Concurrence even though the callback has answered true. There is no automatic retry
        // here, unlike in Mandater: it would call imprimer a second time.
        dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
        r.issue = TIssueImpression::Imprime;
    } catch (const EDBRetenter&) {
        r.issue = TIssueImpression::Concurrence;
    } catch (const db::DbDuplicateKey&) {
        r.issue = TIssueImpression::Concurrence;
    } catch (const db::DbConflict&) {
        r.issue = TIssueImpression::Concurrence;
    }
    // The three kinds of conflict lead to one outcome and share one message, set here and not in
    // each handler.
    if (r.issue == TIssueImpression::Concurrence)
        r.message = QStringLiteral(
            "Impossible d'éditer les mandats et leur bordereau.Les informations que vous manipulez ont été modifiées "
            "par un autre utilisateur. Pensez à rafraîchir votre affichage.");
    return r;
}

}  // namespace qor::pilvo::mandating

// ---------------------------------------------------------------- datasets of the printed slip

namespace qor::pilvo::mandating {

namespace {

// One half of the slip's mandate lines: `tiers` false for the liquidations paid to their supplier
// (payment mode of the supplier), true for those paid to a payee (the payee link's mode). A line is
// printed on its own mandate; a liquidation's pieces are printed once, on the mandate it leads.
QString moitieEditionMandats(bool tiers) {
    // The two halves are joined by UNION ALL, so their columns must keep the same number and
    // order. A liquidation falls in one half only, as TIERS_ID is either null or not, and no row
    // is doubled. Example for the pieces: a liquidation with 3 pieces, led by mandate 58 and also
    // on 60, prints 3 on 58 and 0 on 60. The payment mode is read from the current record, while
    // names and bank data come from the copy made by the run.
    return T("SELECT B.NUMERO AS NO_BORDEREAU, M.NUMERO AS NO_MANDAT, B.DATE_EDITION, S.SERVICE_ID, SR.CODE, "
             "SR.LIBELLE AS INTITULE_SERVICE, C.COMPTE_ID, CR.NUMERO AS COMPTE, CR.LIBELLE AS INTITULE_COMPTE, "
             "L.RAISON_TIERS_MANDAT AS TIERS, L.DOMICILIATION_MANDAT AS DOMICILIATION, L.RIB_MANDAT AS RIB, "
             "L.RAISON_FOURNISSEUR_MANDAT AS FOURNISSEUR, SUM(LI.MONTANT) AS MONTANT, EU.E_EMISSION, EU.E_REGLEMENT, "
             "EU.MONTANT_SAISIE AS MONTANT_EURO, "
             "CASE WHEN M.MANDAT_ID = L.MANDAT_ID THEN L.NB_PIECES_MODIFIE ELSE 0 END AS NB_PIECES, L.REFERENCE, L.COMMENTAIRE, "
             "B.TOTAL_REJETS, B.TOTAL_NB_PIECES_REJETS, B.TOTAL_ANTERIEURS, B.TOTAL_NB_PIECES_ANTERIEURS, L.ORIGINE, "
             "L.NUMERO AS NO_LIQUIDATION, ") +
           (tiers ? T("R.MODE_PAIEMENT_ID") : T("F.MODE_PAIEMENT_ID")) +
           T(" AS MODE_PAIEMENT, L.SEPA_MANDAT AS SEPA, L.BIC_MANDAT AS BIC, L.IBAN_MANDAT AS IBAN, L.NO_FACTURE, "
             "L.DEMATERIALISE "
             "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
             "AND LI.REIMPUTATION_ID IS NULL "
             "JOIN MANDATS ML ON ML.MANDAT_ID = L.MANDAT_ID AND ML.BORDEREAU_ID = :BORDEREAU "
             "JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
             "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
             "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
             "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
             "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
             "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
             "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID ") +
           // A payee whose link was removed after the mandating is still printed, with the bank data the
           // liquidation took.
           (tiers ? T("LEFT JOIN RECOUVRE R ON R.TIERS_ID = L.TIERS_ID AND R.FOURNISSEUR_ID = L.FOURNISSEUR_ID ") : QString()) +
           T("LEFT JOIN EUROS EU ON EU.EURO_ID = L.EURO_ID WHERE B.BORDEREAU_ID = :BORDEREAU AND ") +
           (tiers ? T("L.TIERS_ID IS NOT NULL ") : T("L.TIERS_ID IS NULL ")) +
           T("GROUP BY L.LIQUIDATION_ID, B.NUMERO, M.NUMERO, B.DATE_EDITION, S.SERVICE_ID, SR.CODE, SR.LIBELLE, C.COMPTE_ID, "
             "CR.NUMERO, CR.LIBELLE, EU.E_EMISSION, EU.E_REGLEMENT, EU.MONTANT_SAISIE, B.TOTAL_REJETS, "
             "B.TOTAL_NB_PIECES_REJETS, B.TOTAL_ANTERIEURS, B.TOTAL_NB_PIECES_ANTERIEURS, MODE_PAIEMENT");
}

}  // namespace

void TdmMandatement::PreparerEditionBordereau(std::int64_t bordereauId) {
    // Remembered for GetTotalMontantExtourne and GetResteExtourne, which take no slip as argument.
    // They must be called after this method, and another slip prepared in between changes their
    // answers.
    bordereauEdition_ = bordereauId;
    tqEditionMandats_->Close();
    // The ORDER BY stands after the second half and so sorts the whole union: payees and suppliers
    // are mixed in mandate and liquidation order. Both halves name the same parameter, which is
    // given once.
    tqEditionMandats_->SetSQL(moitieEditionMandats(false) + QStringLiteral(" UNION ALL ") + moitieEditionMandats(true) +
                              QStringLiteral(" ORDER BY NO_MANDAT, NO_LIQUIDATION"));
    db::Bind(*tqEditionMandats_, {{QStringLiteral("BORDEREAU"), bordereauId}});
    tqEditionLiqDef_->Close();
    // The lines settled against a reversal mandate, restricted to origin X and to the part within
    // its amount: a line whose DEPASSEMENT is "O" is left out. RUPTURE joins supplier, service
    // code and account, the same three values the sort uses, so the lines of one group follow each
    // other. GetTotalMontantExtourne takes these three values to total a group.
    tqEditionLiqDef_->SetSQL(
        T("SELECT L.RAISON_FOURNISSEUR_MANDAT AS FOURNISSEUR, SR.CODE, SR.LIBELLE AS INTITULE_SERVICE, CR.NUMERO AS COMPTE, "
          "CR.LIBELLE AS INTITULE_COMPTE, ME.NUMERO AS NO_MANDAT_EXT, ME.MONTANT AS MONTANT_MANDAT_EXT, "
          "ME.REFERENCE AS REF_EXT, ME.NO_MANDAT, ME.NO_BORDEREAU, LI.MONTANT AS MONTANT_LIQ_DEF, "
          "ME.MONTANT - ME.MONTANT_REALISE AS MONTANT_RESTANT, "
          "CONCAT(COALESCE(L.RAISON_FOURNISSEUR_MANDAT, ''), SR.CODE, CR.NUMERO) AS RUPTURE "
          "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
          "JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = LI.MANDAT_EXTOURNE_ID "
          "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
          "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "WHERE M.BORDEREAU_ID = :BORDEREAU AND L.ORIGINE = 'X' AND COALESCE(LI.DEPASSEMENT, 'N') = 'N' "
          "ORDER BY SR.CODE, CR.NUMERO, L.RAISON_FOURNISSEUR_MANDAT"));
    db::Bind(*tqEditionLiqDef_, {{QStringLiteral("BORDEREAU"), bordereauId}});
}

void TdmMandatement::CalculerRappelAnterieur(int numeroBordereau, std::int64_t serviceId, std::int64_t compteId,
                                             Currency& montant, int& nbPieces) {
    // Both results are set to zero before the query, so the caller never gets back the figures of
    // a previous pair.
    montant = Currency();
    nbPieces = 0;
    // The inner query groups by liquidation because the amount adds up over the lines and the
    // pieces do not. Example: lines of 60 and 40 from a liquidation with 3 pieces give 100 and 3,
    // where a plain sum over the lines would give 6 pieces. On a service and account that is not
    // on the liquidation's first mandate, the pieces count as 0, as they do in the print.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SUM(X.MONTANT) AS MONTANT, SUM(X.NB_PIECES) AS NB_PIECES FROM ("
                       "SELECT L.LIQUIDATION_ID, SUM(LI.MONTANT) AS MONTANT, "
                       "MAX(CASE WHEN COALESCE(LI.MANDAT_ID, L.MANDAT_ID) = L.MANDAT_ID THEN COALESCE(L.NB_PIECES_MODIFIE, 0) "
                       "ELSE 0 END) AS NB_PIECES "
                       "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                       "AND LI.REIMPUTATION_ID IS NULL JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                       "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'MD' AND B.NUMERO < :NUMERO "
                       "AND I.SERVICE_ID = :SERVICE AND I.COMPTE_ID = :COMPTE GROUP BY L.LIQUIDATION_ID) X"),
        {{kETAB, session_.etablissementId},
         {QStringLiteral("NUMERO"), numeroBordereau},
         {QStringLiteral("SERVICE"), serviceId},
         {QStringLiteral("COMPTE"), compteId}});
    // With nothing on the earlier slips the outer sums are null, and the zeros set at the start
    // remain.
    if (!q->FieldByName(QStringLiteral("MONTANT")).IsNull()) montant = q->FieldByName(QStringLiteral("MONTANT")).AsCurrency();
    if (!q->FieldByName(QStringLiteral("NB_PIECES")).IsNull())
        nbPieces = static_cast<int>(q->FieldByName(QStringLiteral("NB_PIECES")).AsInteger());
}

Currency TdmMandatement::GetTotalMontantExtourne(const QString& fournisseur, const QString& codeService,
                                                 const QString& compte) {
    // Totals one group of the reversal print, on the slip given to PreparerEditionBordereau. The
    // supplier is matched by the name copied at mandating, not by his current name or his id, so
    // the text passed must come from that same dataset. DEPASSEMENT is not tested: the part beyond
    // the reversal mandate is included.
    return db::ScalarCurrency(
        connexion(),
        QStringLiteral("SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI "
                       "ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE M.BORDEREAU_ID = :BORDEREAU AND L.ORIGINE = 'X' AND L.RAISON_FOURNISSEUR_MANDAT = :FOURNISSEUR "
                       "AND SR.CODE = :CODE AND CR.NUMERO = :COMPTE"),
        {{QStringLiteral("BORDEREAU"), bordereauEdition_},
         {QStringLiteral("FOURNISSEUR"), fournisseur},
         {QStringLiteral("CODE"), codeService},
         {QStringLiteral("COMPTE"), compte}});
}

Currency TdmMandatement::GetResteExtourne(int numeroMandatExtourne) {
    // Returns the amount charged to the reversal mandate by the slips up to and including the one
    // being printed, compared by slip id; it does not subtract it from the mandate's own amount.
    // The number passed is the NUMERO of MANDATS_EXTOURNES, the NO_MANDAT_EXT column of the print,
    // not its id.
    return db::ScalarCurrency(
        connexion(),
        QStringLiteral("SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI "
                       "ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                       "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = LI.MANDAT_EXTOURNE_ID "
                       "WHERE L.ORIGINE = 'X' AND B.ETABLISSEMENT_ID = :ETAB AND B.BORDEREAU_ID <= :BORDEREAU "
                       "AND ME.NUMERO = :NUMERO"),
        {{kETAB, session_.etablissementId},
         {QStringLiteral("BORDEREAU"), bordereauEdition_},
         {QStringLiteral("NUMERO"), numeroMandatExtourne}});
}

}  // namespace qor::pilvo::mandating
