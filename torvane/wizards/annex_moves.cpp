/*
 * Moves receivables between a main budget and its annex budget: one wizard brings an annex back
 * into its main budget, the other sends the catering receivables out to the annex. Each loads a
 * pair of establishments, checks and lists what can or cannot move, and then repeats the decisive
 * checks under locks and writes everything in one transaction. Both share the same path: lire
 * renumbers the rows and finds their target accounts, and DeplacerCreances records a reception and
 * applies the moves. The loaded pair, the open lists and the presence flags stay in the wizard
 * between steps, so loading or preparing must come before the transfer.
 */
#include "torvane/wizards/annex_moves.h"

#include <QDate>
#include <map>

#include "framework/exceptions.h"
#include "framework/report_heading.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/wizards/bulk_rows.h"

namespace qor::torvane::wizards {

using report::Band;
using report::BandKind;

namespace {

// Reads an O/N column, ignoring case and surrounding blanks: "o " counts as yes, and any text
// other than O as no.
bool oui(db::Dataset& q, const char* champ) {
    return q.FieldByName(QString::fromLatin1(champ)).AsString().trimmed().toUpper() == QLatin1String("O");
}

QString ouiNon(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// The new number in the receiver, its letter read there.
QString nouveauNumero(const QString& creances, const QString& recepteur) {
    // SQL twin of Renumeroter: characters 1 to 3, the receiver's letter, then everything from
    // character 5. The two must stay in step, because collisions are tested with this expression
    // while the number written comes from Renumeroter. `recepteur` is the name of a bound
    // parameter, not an establishment code.
    return QStringLiteral("CONCAT(LEFT(%1.NUMERO, 3), (SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = "
                          ":%2), SUBSTRING(%1.NUMERO, 5))")
        .arg(creances, recepteur);
}

// The receiver already holds a receivable of that new number.
QString collision(const QString& recepteur) {
    // Refers to the outer query's receivable by the alias C, so it fits only into a query that
    // names CREANCES that way and binds the parameter named by `recepteur`.
    return QStringLiteral("EXISTS (SELECT 1 FROM CREANCES P WHERE P.ETABLISSEMENT_ID = :%1 AND P.NUMERO = %2)")
        .arg(recepteur, nouveauNumero(QStringLiteral("C"), recepteur));
}

// Turns the rows of a transfer query into moves ready to write: NUMERO is already the new number,
// and COMPTE_CG_ID is the receiver's account, or -1 when none fits. The query must supply all the
// columns read here under these exact aliases.
std::vector<TCreance> lire(db::Dataset& q, TdmMain& dm, const QString& recepteur, const QString& lettre, RegleCompte regle) {
    std::vector<TCreance> creances;
    // Receivables on one account share its target: each account looked for once.
    std::map<QString, std::int64_t> cibles;
    for (q.First(); !q.Eof(); q.Next()) {
        TCreance c;
        c.CREANCE_ID = q.FieldByName(QStringLiteral("CREANCE_ID")).AsLargeInt();
        c.VERSION_CREANCE_ID = q.FieldByName(QStringLiteral("VERSION_CREANCE_ID")).AsLargeInt();
        c.NUMERO = Renumeroter(q.FieldByName(QStringLiteral("NUMERO_CREANCE")).AsString(), lettre);
        c.compte = q.FieldByName(QStringLiteral("NUMERO_COMPTE")).AsString().trimmed();
        c.compteReference = q.FieldByName(QStringLiteral("NUMERO_COMPTE_REF")).AsString().trimmed();
        c.subdivision = q.FieldByName(QStringLiteral("SUBDIVISION")).AsString().trimmed();
        // Made of the three values of a receivable that TrouverCompte looks at; receiver and rule
        // are fixed for the whole call. The separator keeps "41" + "12" apart from "411" + "2".
        const QString cle = c.compte + QLatin1Char('|') + c.compteReference + QLatin1Char('|') + c.subdivision;
        const auto connu = cibles.find(cle);
        // A failed search is remembered too: -1 goes into the map, so an account without a target
        // is not searched again for each of its receivables.
        c.COMPTE_CG_ID = connu != cibles.end() ? connu->second
                                               : cibles[cle] = TrouverCompte(dm.MyConnection(), recepteur, c, regle);
        creances.push_back(c);
    }
    return creances;
}

// A landscape list of 25 lines a page (the query gives PAGE and FIN_PAGE), a rule under the 25th.
std::unique_ptr<report::Report> liste(db::Dataset& lignes, const QString& apercu, const QString& document,
                                      const TEntetePage& entete, const QString& titre, const QStringList& sousTitres) {
    auto r = NouvelleListePaysage(lignes, apercu, document);
    Band& h = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // Subtitles start at 22 and take 5 each. Two of them stand at 22 and 27 and give a band height
    // of 33; none gives 23. The callers read this height to place their column titles below.
    double y = 22;
    for (const QString& s : sousTitres) {
        h.addText(s, QRectF(0, y, 284, 4.5)).setBold(true);
        y += 5;
    }
    h.setHeight(y + 1);
    // The break follows the PAGE value computed by pagine, so the pages change where the query
    // says, in step with FIN_PAGE.
    r->addGroup(QStringLiteral("Page"), QStringLiteral("PAGE")).setNewPage(true);
    return r;
}

struct Colonne {
    const char* titre;
    double x, largeur;
};

// Draws the title cells at height y but leaves the band's height alone; the caller must enlarge it
// to hold them.
void colonnes(report::Report& r, Band& b, const std::vector<Colonne>& cs, double y) {
    for (const Colonne& c : cs) {
        auto& t = b.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    (void)r;
}

void traitFinDePage(Band& d) {
    // Placed just inside the detail band, whose height the callers set to 5. The handler keeps a
    // reference to this line and shows it for rows whose FIN_PAGE is 1, so a last page of fewer
    // than 25 rows ends without a rule.
    auto& trait = d.addLine(QLineF(0, 4.9, 284, 4.9));
    d.setBeforePrint([&trait](report::BandEvent& e) { trait.setVisible(e.value(QStringLiteral("FIN_PAGE")).toInt() == 1); });
}

QString libelleOrigine(const QString& o) {
    const QString c = o.trimmed();
    if (c == QLatin1String("1")) return QStringLiteral("élève");
    if (c == QLatin1String("2")) return QStringLiteral("recette");
    if (c == QLatin1String("3")) return QStringLiteral("revers.");
    if (c == QLatin1String("4")) return QStringLiteral("rec. ext.");
    if (c == QLatin1String("5")) return QStringLiteral("rec. mém.");
    // An unknown code is printed as it stands rather than hidden.
    return o;
}

QString libelleEtape(const QString& e) {
    const QString c = e.trimmed();
    if (c == QLatin1String("1")) return QStringLiteral("Relance amiable");
    // Steps 2 and 3 share one label.
    if (c == QLatin1String("2") || c == QLatin1String("3")) return QStringLiteral("Avis avant poursuite");
    if (c == QLatin1String("4")) return QStringLiteral("Autorisation poursuite");
    if (c == QLatin1String("5")) return QStringLiteral("Poursuite");
    return e;
}

// The 25-line pages of a list query ordered by `ordre`.
QString pagine(const QString& select, const QString& ordre) {
    // Row 25 gets PAGE (25 - 1) DIV 25 = 0 and FIN_PAGE 1; row 26 gets PAGE 1 and FIN_PAGE 0.
    // `ordre` must use column names the inner select returns, and should end on a unique one: the
    // callers add CREANCE_ID so that equal numbers cannot be ranked one way and listed another.
    // Both texts go in through a single arg call, so a percent sign inside `select` is not taken
    // for a placeholder.
    return QStringLiteral("SELECT X.*, (ROW_NUMBER() OVER (ORDER BY %2) - 1) DIV 25 AS PAGE, "
                          "IF(ROW_NUMBER() OVER (ORDER BY %2) MOD 25 = 0, 1, 0) AS FIN_PAGE FROM (%1) X ORDER BY %2")
        .arg(select, ordre);
}

}  // namespace

// Replaces the fourth character: "018B0042" with letter "A" becomes "018A0042". A number shorter
// than four characters gets the letter at its end, "01" giving "01A", as the SQL version does.
QString Renumeroter(const QString& numero, const QString& lettre) { return numero.left(3) + lettre + numero.mid(4); }

// Searches the receiver's accounts whose plan reference starts with the source's reference, in
// account-number order, and returns the first that passes, or -1. An account passes with the same
// number and the subdivision flag the rule asks for: N for a reintegration, the source's own flag
// for the catering transfer. When the source is subdivided, any account of that family flagged N
// passes as well. A receivable without an account gets -1 at once.
std::int64_t TrouverCompte(db::Connection& c, const QString& recepteur, const TCreance& creance, RegleCompte regle) {
    if (creance.compte.isEmpty()) return -1;
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT G.COMPTE_CG_ID, G.SUBDIVISION, G.NUMERO FROM COMPTES_CG G JOIN COMPTES_REFERENCES_PLAN R "
                       "ON R.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE G.ETABLISSEMENT_ID = :e AND ") +
            db::LikeCondition(QStringLiteral("R.NUMERO"), QStringLiteral("ref")) +
            QStringLiteral(" ORDER BY G.NUMERO, G.COMPTE_CG_ID"),
        {{QStringLiteral("e"), recepteur}, {QStringLiteral("ref"), db::LikePattern(creance.compteReference, db::LikeMatch::StartsWith)}});
    // For a source 41121 flagged O, a receiver's account 4112 flagged N is accepted although the
    // numbers differ. With a source flagged N, 4112 would be passed over and only 41121 itself
    // could match.
    const bool sourceSubdivisee = creance.subdivision == QLatin1String("O");
    for (q->First(); !q->Eof(); q->Next()) {
        const QString subdivision = q->Fields(1).AsString().trimmed();
        const bool memeNumero = q->Fields(2).AsString().trimmed() == creance.compte;
        const bool premier = regle == RegleCompte::Reintegration ? memeNumero && subdivision == QLatin1String("N")
                                                                 : memeNumero && subdivision == creance.subdivision;
        if (premier || (sourceSubdivisee && subdivision == QLatin1String("N"))) return q->Fields(0).AsLargeInt();
    }
    return -1;
}

// The selected row is of no interest, only its lock, which belongs to the transaction and not to
// the statement. Call it inside an open transaction; otherwise the lock would be gone before the
// next statement.
void VerrouillerEtablissement(db::Connection& c, const QString& etablissement) {
    db::OpenStatement(c, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                      {{QStringLiteral("e"), etablissement}});
}

// Writes the moves inside the caller's transaction, with the receiver already locked, and commits
// nothing. Returns true when at least one receivable found no account and now waits for one. An
// empty list returns false before a reception is created, so no empty reception appears.
bool DeplacerCreances(TdmMain& dm, const QString& recepteur, const std::vector<TCreance>& creances) {
    if (creances.empty()) return false;
    db::Connection& c = dm.MyConnection();
    // Numbered under the receiver's lock: the latest number, read as it stands.
    const std::int64_t numero = db::ScalarInteger(
        c,
        QStringLiteral("SELECT IFNULL(MAX(NUMERO), 0) + 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'BA' "
                       "FOR UPDATE"),
        {{QStringLiteral("e"), recepteur}}, 1);
    // One reception, not yet confirmed, covers the whole batch. Its number follows the receiver's
    // highest for origin BA: after 7 comes 8, and a receiver without any starts at 1.
    const std::int64_t reception = dm.GetNewId();
    db::Run(c,
            QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, ETABLISSEMENT_ID, ORIGINE) "
                           "VALUES (:id, :n, :d, 'N', :e, 'BA')"),
            {{QStringLiteral("id"), static_cast<long long>(reception)},
             {QStringLiteral("n"), static_cast<long long>(numero)},
             {QStringLiteral("d"), QDate::currentDate()},
             {QStringLiteral("e"), recepteur}});
    // The moves written a few dozen at a time into a session table, then applied by two joins.
    db::Run(c, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS T_CREANCES_DEPLACEES (CREANCE_ID BIGINT NOT NULL PRIMARY "
                              "KEY, VERSION_CREANCE_ID BIGINT NOT NULL, NUMERO VARCHAR(20) NOT NULL, COMPTE_CG_ID BIGINT NULL, "
                              "COMPTE_RECEPTIONNE VARCHAR(15) NULL)"));
    // The table lives as long as the connection, so a second transfer would find it already there;
    // it is emptied before use. In MySQL, creating a TEMPORARY table does not commit the open
    // transaction, as creating an ordinary one would.
    db::Run(c, QStringLiteral("DELETE FROM T_CREANCES_DEPLACEES"));
    bool enAttente = false;
    std::vector<std::vector<db::Value>> lignes;
    lignes.reserve(creances.size());
    for (const TCreance& k : creances) {
        // A found account, say id 57, is stored as 57 with COMPTE_RECEPTIONNE null. Without a
        // target, the id is null and COMPTE_RECEPTIONNE keeps the source's number, say 41121, so
        // that the account it came from is not lost. A source without an account leaves both null.
        const bool sansCompte = k.COMPTE_CG_ID < 0;
        enAttente = enAttente || sansCompte;
        lignes.push_back({static_cast<long long>(k.CREANCE_ID), static_cast<long long>(k.VERSION_CREANCE_ID), k.NUMERO,
                          sansCompte ? db::Value() : db::Value(static_cast<long long>(k.COMPTE_CG_ID)),
                          sansCompte && !k.compte.isEmpty() ? db::Value(k.compte) : db::Value()});
    }
    // The column names follow the order of the values pushed above; change both together.
    InsererParLots(c, QStringLiteral("T_CREANCES_DEPLACEES"),
                   {QStringLiteral("CREANCE_ID"), QStringLiteral("VERSION_CREANCE_ID"), QStringLiteral("NUMERO"),
                    QStringLiteral("COMPTE_CG_ID"), QStringLiteral("COMPTE_RECEPTIONNE")},
                   lignes);
    // The waiting flag is derived from the missing account, and both it and COMPTE_RECEPTIONNE are
    // overwritten: a receivable that waited before stops waiting once it has an account here.
    db::Run(c,
            QStringLiteral("UPDATE CREANCES C JOIN T_CREANCES_DEPLACEES T ON T.CREANCE_ID = C.CREANCE_ID SET C.NUMERO = T.NUMERO, "
                           "C.ETABLISSEMENT_ID = :e, C.COMPTE_RECEPTIONNE = T.COMPTE_RECEPTIONNE, "
                           "C.EN_ATTENTE = IF(T.COMPTE_CG_ID IS NULL, 'O', 'N')"),
            {{QStringLiteral("e"), recepteur}});
    // Touches only the versions collected by lire, which come from queries limited to ARCHIVE =
    // 'N'; archived versions keep their account and reception.
    db::Run(c,
            QStringLiteral("UPDATE VERSIONS_CREANCES V JOIN T_CREANCES_DEPLACEES T ON T.VERSION_CREANCE_ID = V.VERSION_CREANCE_ID "
                           "SET V.COMPTE_CG_ID = T.COMPTE_CG_ID, V.RECEPTION_ID = :r"),
            {{QStringLiteral("r"), static_cast<long long>(reception)}});
    db::Run(c, QStringLiteral("DELETE FROM T_CREANCES_DEPLACEES"));
    return enAttente;
}

// ---------------------------------------------------------------------------------------------
// Reintegration

namespace {

// Shared tail of the listing and transfer queries. It ends inside its WHERE clause, so callers go
// on with AND, and they bind :annexe and rely on the aliases C, V, G and R. The left joins keep
// receivables whose account or plan reference is missing; an inner join would silently drop them
// from the list and from the transfer.
const QString kCreancesAnnexe = QStringLiteral(
    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
    "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
    "LEFT JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
    "WHERE C.ETABLISSEMENT_ID = :annexe ");

}  // namespace

// A stands for the annex and S for the main budget it returns to; the letter comes from S, the
// receiver. Only annexes with COMPTA_GENE = 'O' are offered, and Reintegrer sets that to N, so a
// finished annex leaves the list at the next opening.
TdmAssistReIntegBA::TdmAssistReIntegBA(TdmMain& dm)
    : qrEtablissement(
          &dm.MyConnection(),
          QStringLiteral(
              "SELECT A.ETABLISSEMENT_ID, A.PATRONYME, S.ETABLISSEMENT_ID AS SUPPORT_ID, S.PATRONYME AS SUPPORT_PAT, "
              "AC.LIBELLE AS LIB_ACADEMIE, A.VILLE, S.LETTRE_ENCAISSEMENTS AS LETTRE_ETAB, A.PRELEVEMENT, S.TELEPAIEMENT, "
              "A.PRELEVEMENT_MIN, A.GESTION_GLOBALISEE, A.ALERTE_PRELEV, A.DATE_RECEPT_DEB, A.CATEGORIE_REVENU, A.ETAB_ID, "
              "(SELECT COUNT(*) FROM CREANCES X WHERE X.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID AND X.ORIGINE = '4') AS N_RECEXT "
              "FROM SACD_SUPPORTS T JOIN ETABLISSEMENTS S ON S.ETABLISSEMENT_ID = T.SUPPORT_ID "
              "LEFT JOIN ACADEMIES AC ON AC.ACADEMIE_ID = S.ACADEMIE_ID "
              "JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = T.SACD_ID WHERE A.COMPTA_GENE = 'O' ORDER BY S.ETABLISSEMENT_ID")),
      dm_(dm) {}

TdmAssistReIntegBA::~TdmAssistReIntegBA() = default;

// Reopens the list and copies the chosen annex's row into annexe_, which the checks, the printing
// and Reintegrer then read; call it first. An id that is not in the list leaves annexe_ at its
// defaults. The comparison is exact, with no trimming.
void TdmAssistReIntegBA::ChargerAnnexe(const QString& id) {
    qrEtablissement.Close();
    qrEtablissement.Open();
    annexe_ = {};
    for (qrEtablissement.First(); !qrEtablissement.Eof(); qrEtablissement.Next()) {
        db::Query& q = qrEtablissement;
        if (q.FieldByName(QStringLiteral("ETABLISSEMENT_ID")).AsString() != id) continue;
        annexe_.id = id;
        annexe_.patronyme = q.FieldByName(QStringLiteral("PATRONYME")).AsString().trimmed();
        annexe_.supportId = q.FieldByName(QStringLiteral("SUPPORT_ID")).AsString();
        annexe_.supportPatronyme = q.FieldByName(QStringLiteral("SUPPORT_PAT")).AsString().trimmed();
        annexe_.academie = q.FieldByName(QStringLiteral("LIB_ACADEMIE")).AsString().trimmed();
        annexe_.ville = q.FieldByName(QStringLiteral("VILLE")).AsString().trimmed();
        annexe_.lettreSupport = q.FieldByName(QStringLiteral("LETTRE_ETAB")).AsString().trimmed();
        annexe_.prelevement = oui(q, "PRELEVEMENT");
        annexe_.telepaiementSupport = oui(q, "TELEPAIEMENT");
        annexe_.alertePrelev = oui(q, "ALERTE_PRELEV");
        annexe_.gestionGlobalisee = oui(q, "GESTION_GLOBALISEE");
        annexe_.categorieRevenu = oui(q, "CATEGORIE_REVENU");
        // Kept apart from the date so that Reintegrer can tell "no date" from a date, and then
        // leave the main budget's own date alone.
        annexe_.dateReceptDebRenseignee = !q.FieldByName(QStringLiteral("DATE_RECEPT_DEB")).IsNull();
        annexe_.dateReceptDeb = q.FieldByName(QStringLiteral("DATE_RECEPT_DEB")).AsDate();
        annexe_.prelevementMin = q.FieldByName(QStringLiteral("PRELEVEMENT_MIN")).AsCurrency();
        annexe_.etabId = q.FieldByName(QStringLiteral("ETAB_ID")).AsInteger();
        annexe_.recettesExternes = q.FieldByName(QStringLiteral("N_RECEXT")).AsInteger();
    }
}

// Opens the list of receivables that must stay behind and tells whether it has any; the open list
// is kept for printing. Its condition is the exact opposite of the one Reintegrer selects by: the
// year is not before the current one, or the new number is already taken. For 2018, a 2017
// receivable may move and a 2018 one may not; a missing year counts as 0 and may move. Change both
// conditions together.
bool TdmAssistReIntegBA::ExisteCreancesNonTransferables() {
    // The pupil number is filled only when the pupil's debtor accepts direct debit, and
    // CONTENTIEUX holds the highest step that has an edition date. Both are null otherwise, and
    // the receivable is still listed.
    const QString select =
        QStringLiteral("SELECT C.CREANCE_ID, C.NUMERO AS NUMERO_CREANCE, C.ORIGINE, G.NUMERO AS NUMERO_COMPTE, V.REFERENCE, "
                       "V.DEBITEUR, V.VERSION_CREANCE_ID, V.MONTANT_TOTAL - C.MONTANT_REALISE AS MONTANT, "
                       "(SELECT L.NUMERO FROM ELEVES L JOIN DEBITEURS D ON D.DEBITEUR_ID = L.DEBITEUR_ID AND "
                       "D.OK_POUR_PRELEVER = 'O' WHERE L.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND L.NUMERO = C.NUMERO_ELEVE "
                       "LIMIT 1) AS NUMERO_ELEVE, "
                       "(SELECT MAX(E.ETAPE_CONTENTIEUX_ID) FROM EDITIONS_CONTENTIEUX E WHERE E.CREANCE_ID = C.CREANCE_ID AND "
                       "E.DATE_EDITION IS NOT NULL) AS CONTENTIEUX ") +
        kCreancesAnnexe + QStringLiteral("AND (NOT (COALESCE(C.EXERCICE, 0) < :annee) OR ") +
        collision(QStringLiteral("support")) + QLatin1Char(')');
    qrCreancesNTransf_ = db::OpenStatement(dm_.MyConnection(), pagine(select, QStringLiteral("NUMERO_CREANCE, CREANCE_ID")),
                                           {{QStringLiteral("annexe"), annexe_.id},
                                            {QStringLiteral("support"), annexe_.supportId},
                                            {QStringLiteral("annee"), Specificites().annee}});
    return !qrCreancesNTransf_->IsEmpty();
}

// Receipts are tied to the annex by its ETAB_ID, not by the establishment code used for
// receivables.
bool TdmAssistReIntegBA::ExisteFQEValidees() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES E ON "
                                     "E.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID WHERE E.ETAB_ID = :e AND "
                                     "L.FICHE_ETAB_ID IS NOT NULL"),
                      {{QStringLiteral("e"), annexe_.etabId}});
}

// Looks at the receipt headers alone, so a numbered slip counts even when it has no line.
bool TdmAssistReIntegBA::ExisteBordereauxEdites() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE ETAB_ID = :e AND NUMERO_BORDEREAU > 0"),
                      {{QStringLiteral("e"), annexe_.etabId}});
}

// The widest of the line checks: any receipt line is enough, with or without a FICHE_ETAB_ID.
bool TdmAssistReIntegBA::ExisteEncaissements() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES E ON "
                                     "E.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID WHERE E.ETAB_ID = :e"),
                      {{QStringLiteral("e"), annexe_.etabId}});
}

// Prints the list opened by the last check, or runs the check if there was none. The wizard keeps
// the report, so the returned reference holds until the next call replaces it.
report::Report& TdmAssistReIntegBA::ImprimerCreancesNonTransferees() {
    if (!qrCreancesNTransf_) ExisteCreancesNonTransferables();
    db::Connection& c = dm_.MyConnection();
    // The heading is that of an establishment which is its own agency and has the letter A, the
    // lowest code first, not that of the annex.
    const QString agence = db::ScalarString(
        c, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = AGENCE_ID AND "
                          "LETTRE_ENCAISSEMENTS = 'A' ORDER BY ETABLISSEMENT_ID"));
    TEntetePage entete = TEntetePage::Lire(c, agence);
    entete.exercice = Specificites().annee;
    entete.dateTravail = QDate::currentDate();
    rapport_ = liste(*qrCreancesNTransf_, QStringLiteral("Aperçu avant impression de la liste des créances à transférer dans le "
                                                         "budget annexe"),
                     QStringLiteral("Liste_des_creances_non_transferees"), entete,
                     QStringLiteral("CREANCES DU B.A. NON TRANSFEREES"),
                     {QStringLiteral("REINTEGRATION DU B.A. : ") + annexe_.id + QStringLiteral(" - ") + annexe_.patronyme,
                      QStringLiteral("DANS LE B.P. : ") + annexe_.supportId + QStringLiteral(" - ") + annexe_.supportPatronyme});
    report::Report& r = *rapport_;
    Band& t = *r.bands(BandKind::PageHeader).front();
    // Column titles go under the subtitles. With the two given here the old height is 33, the
    // cells fill 33 to 38 and the band grows to 39.
    const double y = t.height();
    colonnes(r, t, {{"Compte liaison", 0, 25}, {"N°élève prlvt.", 25, 25}, {"Référence", 50, 60}, {"Responsable", 110, 60},
                    {"Origine", 170, 20}, {"N° créance", 190, 30}, {"Montant", 220, 25}, {"Relances-contentieux", 245, 39}},
             y);
    t.setHeight(y + 6);
    const QString masque = MasqueMontantEdition();
    // Fields begin 1 to the right of their column's left edge, except the right-aligned amount,
    // which ends 1 before its right edge. Moving a column means changing its title above and its
    // field here.
    Band& d = r.addBand(BandKind::Detail);
    d.addField(QStringLiteral("NUMERO_COMPTE"), QRectF(1, 0, 24, 4.5));
    d.addField(QStringLiteral("NUMERO_ELEVE"), QRectF(26, 0, 24, 4.5));
    d.addField(QStringLiteral("REFERENCE"), QRectF(51, 0, 59, 4.5));
    d.addField(QStringLiteral("DEBITEUR"), QRectF(111, 0, 59, 4.5));
    d.addComputed([](const report::RenderContext& x) -> report::ComputedValue { return libelleOrigine(x.text(QStringLiteral("ORIGINE"))); },
                  QRectF(171, 0, 19, 4.5));
    d.addField(QStringLiteral("NUMERO_CREANCE"), QRectF(191, 0, 29, 4.5));
    d.addField(QStringLiteral("MONTANT"), QRectF(220, 0, 24, 4.5), masque).setAlignment(Qt::AlignRight);
    d.addComputed(
        [](const report::RenderContext& x) -> report::ComputedValue { return libelleEtape(x.text(QStringLiteral("CONTENTIEUX"))); },
        QRectF(246, 0, 38, 4.5));
    d.setHeight(5);
    traitFinDePage(d);
    // Set when the report signals the end of a printing, not when it is built or previewed.
    QObject::connect(&r, &report::Report::printingCompleted, [this] { ListeImprimee = true; });
    return r;
}

// Carries out the whole reintegration in one transaction: locks, repeated checks, receivables,
// direct-debit data, then the closing of the annex. Returns true when some moved receivables wait
// for an account. A refusal or failure is logged and thrown again before any commit.
bool TdmAssistReIntegBA::Reintegrer() {
    db::Connection& c = dm_.MyConnection();
    const QString A = annexe_.id, S = annexe_.supportId;
    TransactionGuard transaction(dm_, true);
    try {
        // Both establishments locked, then the annex checked again as it stands.
        VerrouillerEtablissement(c, S);
        // With both rows held, another run of this method on the same pair waits here and then
        // meets the check below. The main budget's lock is also the one under which
        // DeplacerCreances numbers its reception.
        VerrouillerEtablissement(c, A);
        // The last update of a successful run sets COMPTA_GENE to N, so a second run on the same
        // annex stops here instead of moving its data twice.
        if (!db::Exists(c,
                        QStringLiteral("SELECT 1 FROM SACD_SUPPORTS T JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = T.SACD_ID "
                                       "WHERE T.SACD_ID = :a AND T.SUPPORT_ID = :s AND A.COMPTA_GENE = 'O'"),
                        {{QStringLiteral("a"), A}, {QStringLiteral("s"), S}}))
            throw EDBRemonter(QStringLiteral("Ce budget annexe a déjà été réintégré dans son budget principal."));
        // LOCK IN SHARE MODE reads the latest committed rows rather than the transaction's
        // snapshot, and holds off changes to them until the end. The count loaded with the annex
        // may be out of date by now.
        if (db::Exists(c, QStringLiteral("SELECT 1 FROM CREANCES WHERE ETABLISSEMENT_ID = :a AND ORIGINE = '4' LOCK IN SHARE MODE"),
                       {{QStringLiteral("a"), A}}))
            throw EDBRemonter(QStringLiteral("Un GRETA ne peut être réintégré automatiquement dans son B.P."));
        // The wizard's three receipt checks, made again as the base stands: a receipt line, or a slip.
        if (db::Exists(c,
                       QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES E WHERE E.ETAB_ID = :e AND (E.NUMERO_BORDEREAU > 0 "
                                      "OR EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_COMPTABLE_ID = "
                                      "E.ENCAISSEMENT_COMPTABLE_ID)) LOCK IN SHARE MODE"),
                       {{QStringLiteral("e"), annexe_.etabId}}))
            throw EDBRemonter(QStringLiteral("Cette transaction ne peut être utilisée car des encaissements ont été saisis pour le "
                                             "budget annexe. Vous devez les supprimer et les saisir, après l'intégration, dans "
                                             "le budget principal."));
        const QString lettre = db::ScalarString(
            c, QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :s"), {{QStringLiteral("s"), S}});
        // Takes only what may move: a year before the current one and a new number still free in
        // the main budget. The rest stays with the annex. FOR UPDATE holds the chosen rows between
        // this reading and their update.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT C.CREANCE_ID, C.NUMERO AS NUMERO_CREANCE, C.TRIMESTRE_ID, G.NUMERO AS NUMERO_COMPTE, "
                           "G.SUBDIVISION, R.NUMERO AS NUMERO_COMPTE_REF, V.REFERENCE, V.DEBITEUR, V.VERSION_CREANCE_ID, "
                           "V.MONTANT_TOTAL - C.MONTANT_REALISE AS MONTANT ") +
                kCreancesAnnexe + QStringLiteral("AND COALESCE(C.EXERCICE, 0) < :annee AND NOT ") +
                collision(QStringLiteral("support")) + QStringLiteral(" ORDER BY C.CREANCE_ID FOR UPDATE"),
            {{QStringLiteral("annexe"), A}, {QStringLiteral("support"), S}, {QStringLiteral("annee"), Specificites().annee}});
        const std::vector<TCreance> creances = lire(*q, dm_, S, lettre, RegleCompte::Reintegration);
        // Runs after the checks and the reading but before the first write; an exception thrown
        // here leaves the base as it was.
        if (avantEcriture) avantEcriture();
        const bool enAttente = DeplacerCreances(dm_, S, creances);
        const db::NamedValues bp{{QStringLiteral("s"), S}}, ba{{QStringLiteral("a"), A}};
        // Only an annex that collects by direct debit replaces the main budget's data. The order
        // matters: links to the mandates are cleared first, then rejections, debits and due dates
        // go, then mandates and pupils, then the debtors. Several of these deletes find their rows
        // by joining to due dates or debtors, so emptying those tables sooner would leave orphans
        // behind.
        if (annexe_.prelevement) {
            // The main budget's own direct-debit data gives way to the annex's.
            for (const char* sql :
                 {"UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL, PRELEVEMENT_DER_ID = NULL, PRELEVEMENT_AVDER_ID = NULL "
                  "WHERE ETABLISSEMENT_ID = :s",
                  "UPDATE PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                  "SET P.MANDAT_SEPA_ID = NULL WHERE E.ETABLISSEMENT_ID = :s",
                  "DELETE J FROM REJETS_PRELEVEMENTS J JOIN PRELEVEMENTS P ON P.PRELEVEMENT_ID = J.PRELEVEMENT_ID JOIN "
                  "ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID WHERE E.ETABLISSEMENT_ID = :s",
                  "DELETE P FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = "
                  "P.ECHEANCE_PRELEVEMENT_ID WHERE E.ETABLISSEMENT_ID = :s",
                  "DELETE FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :s",
                  "DELETE M FROM MANDATS_SEPA M JOIN DEBITEURS D ON D.DEBITEUR_ID = M.DEBITEUR_ID WHERE D.ETABLISSEMENT_ID = :s",
                  "DELETE L FROM ELEVES L JOIN DEBITEURS D ON D.DEBITEUR_ID = L.DEBITEUR_ID WHERE D.ETABLISSEMENT_ID = :s",
                  "DELETE FROM DEBITEURS WHERE ETABLISSEMENT_ID = :s", "DELETE FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :s",
                  "DELETE FROM CATEGORIES_REVENUS WHERE ETABLISSEMENT_ID = :s"})
                db::Run(c, QString::fromLatin1(sql), bp);
            // Runs once the main budget's own rows are gone, so the two sets do not mix. These
            // five tables carry the establishment code; mandates, debits and rejections hang on
            // their debtor or due date and follow without an update.
            for (const char* table : {"ECHEANCES_PRELEVEMENTS", "TARIFS_PRELEVEMENTS", "CATEGORIES_REVENUS", "DEBITEURS", "ELEVES"})
                db::Run(c, QStringLiteral("UPDATE %1 SET ETABLISSEMENT_ID = :s WHERE ETABLISSEMENT_ID = :a").arg(QString::fromLatin1(table)),
                        {{QStringLiteral("s"), S}, {QStringLiteral("a"), A}});
            // An annex without a date leaves the main budget's date as it is.
            if (annexe_.dateReceptDebRenseignee)
                db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET DATE_RECEPT_DEB = :d WHERE ETABLISSEMENT_ID = :s"),
                        {{QStringLiteral("d"), annexe_.dateReceptDeb}, {QStringLiteral("s"), S}});
            // PRELEVEMENT is written as O outright, since this branch runs only when the annex had
            // it; the other settings are copied from the annex as loaded.
            db::Run(c,
                    QStringLiteral("UPDATE ETABLISSEMENTS SET ALERTE_PRELEV = :al, GESTION_GLOBALISEE = :gg, CATEGORIE_REVENU = :cr, "
                                   "PRELEVEMENT = 'O', PRELEVEMENT_MIN = :min WHERE ETABLISSEMENT_ID = :s"),
                    {{QStringLiteral("al"), ouiNon(annexe_.alertePrelev)},
                     {QStringLiteral("gg"), ouiNon(annexe_.gestionGlobalisee)},
                     {QStringLiteral("cr"), ouiNon(annexe_.categorieRevenu)},
                     {QStringLiteral("min"), annexe_.prelevementMin},
                     {QStringLiteral("s"), S}});
        }
        // Online payment is the main budget's: the annex's accounts no longer offer it.
        if (annexe_.telepaiementSupport)
            db::Run(c, QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID = :a AND TELEPAIEMENT = 'O'"), ba);
        // Closes the annex to general accounts and to catering. It then drops out of this wizard's
        // list, and out of the catering wizard's, which asks for TYPE_SRH = 'O'.
        db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N', TYPE_SRH = 'N' WHERE ETABLISSEMENT_ID = :a"), ba);
        transaction.Commit();
        return enAttente;
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("Torvane : Erreur au transfert des données du B.A. vers le B.P. : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistReIntegBA.Reintegrer"));
        // A bare throw keeps the exception's type, so the caller can still tell a refusal
        // (EDBRemonter) from another error.
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Catering transfer

namespace {

// The main budget's pupil receivables of the catering accounts without receipt.
const QString kCreancesSrh = QStringLiteral(
    "SELECT C.CREANCE_ID, C.NUMERO AS NUMERO_CREANCE, C.TRIMESTRE_ID, G.NUMERO AS NUMERO_COMPTE, G.SUBDIVISION, "
    "R.NUMERO AS NUMERO_COMPTE_REF, V.REFERENCE, V.DEBITEUR, V.VERSION_CREANCE_ID, V.MONTANT_TOTAL - C.MONTANT_REALISE AS MONTANT "
    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
    "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
    "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
    "WHERE C.ETABLISSEMENT_ID = :support AND C.ORIGINE = '1' "
    "AND NOT EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = C.CREANCE_ID) "
    "AND EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND "
    "(F.FONCTION_ID = :frsco OR (F.FONCTION_ID = :crcon AND C.NUMERO_ELEVE IS NOT NULL AND C.NATURE IS NULL))) ");

// Binds every name used by kCreancesSrh, plus :annexe for the collision test added to it. Accounts
// with the function FRSCO qualify outright; those with CRCON qualify only when the receivable has
// a pupil number and no NATURE.
db::NamedValues valeursSrh(const TSupport& s) {
    return {{QStringLiteral("support"), s.id},
            {QStringLiteral("annexe"), s.annexeId},
            {QStringLiteral("frsco"), QStringLiteral("FRSCO")},
            {QStringLiteral("crcon"), QStringLiteral("CRCON")}};
}

}  // namespace

// The direction is reversed here: S gives and A receives, so the letter comes from the annex. Only
// annexes with TYPE_SRH = 'O' are offered, and the settings read are those of the main budget, to
// be copied to the annex.
TdmAssistTransfertSrhBa::TdmAssistTransfertSrhBa(TdmMain& dm)
    : qrEtablissement(
          &dm.MyConnection(),
          QStringLiteral(
              "SELECT S.ETABLISSEMENT_ID, S.PATRONYME, S.TELEPAIEMENT, A.ETABLISSEMENT_ID AS ANNEXE_ID, A.PATRONYME AS ANNEXE_PAT, "
              "AC.LIBELLE AS LIB_ACADEMIE, S.VILLE, A.LETTRE_ENCAISSEMENTS AS LETTRE_ETAB, S.PRELEVEMENT, S.PRELEVEMENT_MIN, "
              "S.GESTION_GLOBALISEE, S.ALERTE_PRELEV, S.DATE_RECEPT_DEB, S.CATEGORIE_REVENU "
              "FROM SACD_SUPPORTS T JOIN ETABLISSEMENTS S ON S.ETABLISSEMENT_ID = T.SUPPORT_ID "
              "LEFT JOIN ACADEMIES AC ON AC.ACADEMIE_ID = S.ACADEMIE_ID "
              "JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = T.SACD_ID AND A.TYPE_SRH = 'O' ORDER BY S.ETABLISSEMENT_ID")),
      dm_(dm) {}

TdmAssistTransfertSrhBa::~TdmAssistTransfertSrhBa() = default;

// Same pattern as ChargerAnnexe, but looked up by the main budget's code; an unknown id leaves
// support_ at its defaults.
void TdmAssistTransfertSrhBa::ChargerSupport(const QString& id) {
    qrEtablissement.Close();
    qrEtablissement.Open();
    support_ = {};
    for (qrEtablissement.First(); !qrEtablissement.Eof(); qrEtablissement.Next()) {
        db::Query& q = qrEtablissement;
        if (q.FieldByName(QStringLiteral("ETABLISSEMENT_ID")).AsString() != id) continue;
        support_.id = id;
        support_.patronyme = q.FieldByName(QStringLiteral("PATRONYME")).AsString().trimmed();
        support_.ville = q.FieldByName(QStringLiteral("VILLE")).AsString().trimmed();
        support_.academie = q.FieldByName(QStringLiteral("LIB_ACADEMIE")).AsString().trimmed();
        support_.annexeId = q.FieldByName(QStringLiteral("ANNEXE_ID")).AsString();
        support_.annexePatronyme = q.FieldByName(QStringLiteral("ANNEXE_PAT")).AsString().trimmed();
        support_.lettreAnnexe = q.FieldByName(QStringLiteral("LETTRE_ETAB")).AsString().trimmed();
        support_.telepaiement = oui(q, "TELEPAIEMENT");
        support_.prelevement = oui(q, "PRELEVEMENT");
        support_.alertePrelev = oui(q, "ALERTE_PRELEV");
        support_.gestionGlobalisee = oui(q, "GESTION_GLOBALISEE");
        support_.categorieRevenu = oui(q, "CATEGORIE_REVENU");
        support_.dateReceptDeb = q.FieldByName(QStringLiteral("DATE_RECEPT_DEB")).AsDate();
        // Remembers a missing minimum, so that the transfer writes null to the annex and not an
        // amount.
        support_.prelevementMinRenseigne = !q.FieldByName(QStringLiteral("PRELEVEMENT_MIN")).IsNull();
        support_.prelevementMin = q.FieldByName(QStringLiteral("PRELEVEMENT_MIN")).AsCurrency();
    }
}

// Must run before TransfererSRH, which relies on the pair and the four presence flags stored here.
// Returns whether there is anything to transfer, and reports through enAttente whether pupil
// receivables still wait for validation, the condition on which the transfer refuses.
bool TdmAssistTransfertSrhBa::PreparerTransfertSRH(const QString& id, bool& enAttente) {
    // A support already loaded is kept as it is; only a different id reads the list again.
    if (support_.id != id) ChargerSupport(id);
    db::Connection& c = dm_.MyConnection();
    const db::NamedValues v = valeursSrh(support_);
    qrCreances_ = db::OpenStatement(
        c, pagine(kCreancesSrh + QStringLiteral("AND NOT ") + collision(QStringLiteral("annexe")), QStringLiteral("NUMERO_CREANCE, CREANCE_ID")),
        v);
    // Same selection with the opposite collision test, so each receivable falls into exactly one
    // of the two lists: those that move and those that stay.
    qrCollisions_ = db::OpenStatement(
        c, pagine(kCreancesSrh + QStringLiteral("AND ") + collision(QStringLiteral("annexe")), QStringLiteral("NUMERO_CREANCE, CREANCE_ID")),
        v);
    const db::NamedValues s{{QStringLiteral("s"), id}};
    // A table name cannot be a bound parameter, so it goes into the text; the names come from the
    // literals below.
    const auto existe = [&](const char* table) {
        return db::Exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE ETABLISSEMENT_ID = :s").arg(QString::fromLatin1(table)), s);
    };
    echeances_ = existe("ECHEANCES_PRELEVEMENTS");
    tarifs_ = existe("TARIFS_PRELEVEMENTS");
    categories_ = existe("CATEGORIES_REVENUS");
    debiteurs_ = existe("DEBITEURS");
    // Covers every pupil receivable without a receipt, whatever its account, and so reaches
    // further than the two lists above.
    enAttente = db::Exists(c,
                           QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND "
                                          "V.ARCHIVE = 'N' WHERE C.ETABLISSEMENT_ID = :s AND C.ORIGINE = '1' AND C.EN_ATTENTE = 'O' "
                                          "AND NOT EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = C.CREANCE_ID)"),
                           s);
    // Receivables that only collide do not count: if nothing else is present, the answer is false
    // although qrCollisions_ has rows.
    return support_.prelevement || !qrCreances_->IsEmpty() || echeances_ || tarifs_ || categories_ || debiteurs_;
}

report::Report& TdmAssistTransfertSrhBa::ImprimerCreancesATransferer() {
    // Both lists are opened together, so testing the first is enough. The waiting flag is of no
    // use for printing and is dropped.
    if (!qrCreances_) {
        bool attente = false;
        PreparerTransfertSRH(support_.id, attente);
    }
    TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), support_.id);
    entete.exercice = Specificites().annee;
    entete.dateTravail = QDate::currentDate();
    QStringList sousTitres;
    // Used twice: for the warning under the title and for the extra list after the total.
    const int collisions = qrCollisions_->RecordCount();
    if (collisions > 0)
        sousTitres << QStringLiteral("%1 créance(s) restent dans le budget principal : leur numéro existe déjà dans le budget "
                                     "annexe (voir la fin de la liste).")
                          .arg(collisions);
    rapport_ = liste(*qrCreances_, QStringLiteral("Aperçu avant impression de la liste des créances à transférer dans le budget "
                                                  "annexe"),
                     QStringLiteral("Liste_des_creances_a_transferer"), entete,
                     QStringLiteral("CREANCES A TRANSFERER VERS LE BUDGET ANNEXE : ") + support_.annexeId + QStringLiteral(" - ") +
                         support_.annexePatronyme,
                     sousTitres);
    report::Report& r = *rapport_;
    Band& t = *r.bands(BandKind::PageHeader).front();
    const double y = t.height();
    // Each x is the previous x plus the previous width, and the last column ends at 250 + 34 =
    // 284, the full width used by the subtitles and the page rule.
    const std::vector<Colonne> cs = {{"Compte liaison", 0, 30},  {"Trimestre", 30, 20},  {"Référence", 50, 80},
                                     {"Responsable", 130, 80},  {"N° créance", 210, 40}, {"Montant", 250, 34}};
    colonnes(r, t, cs, y);
    t.setHeight(y + 6);
    const QString masque = MasqueMontantEdition();
    // Shared by the main list and the list of those that stay, so their columns line up. It
    // returns the band because only the main list adds the end-of-page rule.
    const auto corps = [&](report::Report& rr) {
        Band& d = rr.addBand(BandKind::Detail);
        d.addField(QStringLiteral("NUMERO_COMPTE"), QRectF(1, 0, 29, 4.5));
        d.addField(QStringLiteral("TRIMESTRE_ID"), QRectF(31, 0, 19, 4.5));
        d.addField(QStringLiteral("REFERENCE"), QRectF(51, 0, 79, 4.5));
        d.addField(QStringLiteral("DEBITEUR"), QRectF(131, 0, 79, 4.5));
        d.addField(QStringLiteral("NUMERO_CREANCE"), QRectF(211, 0, 39, 4.5));
        d.addField(QStringLiteral("MONTANT"), QRectF(250, 0, 34, 4.5), masque).setAlignment(Qt::AlignRight);
        d.setHeight(5);
        return &d;
    };
    traitFinDePage(*corps(r));
    // The names given here are the ones the summary's variables ask for. Count and sum run over
    // the main list, so the receivables that stay are not in the total.
    r.addCount(QStringLiteral("Nombre"));
    r.addSum(QStringLiteral("Total"), QStringLiteral("MONTANT"));
    Band& s = r.addBand(BandKind::Summary);
    s.addText(QStringLiteral("Nombre de créances : "), QRectF(130, 2, 40, 5)).setBold(true);
    s.addVariable(QStringLiteral("Nombre"), report::VariableView::Current, QRectF(170, 2, 20, 5));
    s.addText(QStringLiteral("Total"), QRectF(210, 2, 40, 5)).setBold(true);
    s.addVariable(QStringLiteral("Total"), report::VariableView::Current, QRectF(250, 2, 34, 5), masque).setAlignment(Qt::AlignRight);
    s.setHeight(9);
    if (collisions > 0) {
        // The receivables that stay, after the total.
        auto& sous = s.addSubReport(0);
        // A report in its own right inside the summary: font, data source and detail band have to
        // be set again.
        report::Report& k = sous.report();
        k.setDefaultFont(r.defaultFont());
        k.setDataSource(std::make_unique<report::DatasetSource>(*qrCollisions_));
        Band& titre = k.addBand(BandKind::Title);
        titre.addText(QStringLiteral("CREANCES NON TRANSFEREES : LEUR NUMERO EXISTE DEJA DANS LE BUDGET ANNEXE"), QRectF(0, 3, 284, 5))
            .setBold(true);
        titre.setHeight(9);
        corps(k);
        s.setHeight(10);
    }
    QObject::connect(&r, &report::Report::printingCompleted, [this] { ListeImprimee = true; });
    return r;
}

// Carries out the catering transfer in one transaction, from the main budget to the annex, using
// what PreparerTransfertSRH stored. Returns true when some moved receivables found no account in
// the annex and wait there. Errors are logged and rethrown without a commit.
bool TdmAssistTransfertSrhBa::TransfererSRH() {
    db::Connection& c = dm_.MyConnection();
    const QString S = support_.id, A = support_.annexeId;
    TransactionGuard transaction(dm_, true);
    try {
        // The annex is the receiver here, so its lock protects the numbering of the reception.
        VerrouillerEtablissement(c, A);
        VerrouillerEtablissement(c, S);
        // Same condition as enAttente during the preparation, read again with a lock because a
        // receivable may have been put on hold since.
        if (db::Exists(c,
                       QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND "
                                      "V.ARCHIVE = 'N' WHERE C.ETABLISSEMENT_ID = :s AND C.ORIGINE = '1' AND C.EN_ATTENTE = 'O' "
                                      "AND NOT EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = C.CREANCE_ID) "
                                      "LOCK IN SHARE MODE"),
                       {{QStringLiteral("s"), S}}))
            throw EDBRemonter(QStringLiteral("Des créances élèves sont en attente de validation. Vous devez les valider pour "
                                             "pouvoir effectuer ce transfert."));
        const QString lettre = db::ScalarString(
            c, QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :a"), {{QStringLiteral("a"), A}});
        // Numbers already used in the annex are left out, so those receivables stay in the main
        // budget, as the printed list announces.
        auto q = db::OpenStatement(c,
                                   kCreancesSrh + QStringLiteral("AND NOT ") + collision(QStringLiteral("annexe")) +
                                       QStringLiteral(" ORDER BY C.CREANCE_ID FOR UPDATE"),
                                   valeursSrh(support_));
        // Under this rule an account of the same number must also carry the same subdivision flag
        // as the source's.
        const std::vector<TCreance> creances = lire(*q, dm_, A, lettre, RegleCompte::TransfertSrh);
        if (avantEcriture) avantEcriture();
        const bool enAttente = DeplacerCreances(dm_, A, creances);
        const db::NamedValues deux{{QStringLiteral("s"), S}, {QStringLiteral("a"), A}};
        // Replaces the annex's rows by the main budget's. When the preparation found none in the
        // main budget nothing is deleted, so the annex keeps its own rows instead of ending up
        // empty.
        const auto remplacer = [&](bool present, const char* table) {
            if (!present) return;
            db::Run(c, QStringLiteral("DELETE FROM %1 WHERE ETABLISSEMENT_ID = :a").arg(QString::fromLatin1(table)),
                    {{QStringLiteral("a"), A}});
            db::Run(c, QStringLiteral("UPDATE %1 SET ETABLISSEMENT_ID = :a WHERE ETABLISSEMENT_ID = :s").arg(QString::fromLatin1(table)),
                    deux);
        };
        remplacer(echeances_, "ECHEANCES_PRELEVEMENTS");
        remplacer(tarifs_, "TARIFS_PRELEVEMENTS");
        remplacer(categories_, "CATEGORIES_REVENUS");
        // Debtors and their pupils move together, since pupils refer to their debtor. Unlike the
        // three tables above, the rows the annex already has are kept beside the new ones.
        if (debiteurs_) {
            db::Run(c, QStringLiteral("UPDATE DEBITEURS SET ETABLISSEMENT_ID = :a WHERE ETABLISSEMENT_ID = :s"), deux);
            db::Run(c, QStringLiteral("UPDATE ELEVES SET ETABLISSEMENT_ID = :a WHERE ETABLISSEMENT_ID = :s"), deux);
        }
        // The annex collects by direct debit only when the main budget did.
        db::Run(c,
                QStringLiteral("UPDATE ETABLISSEMENTS SET ALERTE_PRELEV = :al, GESTION_GLOBALISEE = :gg, CATEGORIE_REVENU = :cr, "
                               "PRELEVEMENT = IF(:prel = 'O', 'O', PRELEVEMENT), PRELEVEMENT_MIN = :min, DATE_RECEPT_DEB = :d "
                               "WHERE ETABLISSEMENT_ID = :a"),
                {{QStringLiteral("al"), ouiNon(support_.alertePrelev)},
                 {QStringLiteral("gg"), ouiNon(support_.gestionGlobalisee)},
                 {QStringLiteral("cr"), ouiNon(support_.categorieRevenu)},
                 {QStringLiteral("prel"), ouiNon(support_.prelevement)},
                 {QStringLiteral("min"), support_.prelevementMinRenseigne ? db::Value(support_.prelevementMin) : db::Value()},
                 {QStringLiteral("d"), support_.dateReceptDeb.isValid() ? db::Value(support_.dateReceptDeb) : db::Value()},
                 {QStringLiteral("a"), A}});
        // Comes after the annex has received the settings: the main budget stops collecting by
        // direct debit and loses its date. Its minimum and its other two options stay as they
        // were.
        db::Run(c,
                QStringLiteral("UPDATE ETABLISSEMENTS SET ALERTE_PRELEV = 'N', PRELEVEMENT = 'N', DATE_RECEPT_DEB = NULL "
                               "WHERE ETABLISSEMENT_ID = :s"),
                {{QStringLiteral("s"), S}});
        transaction.Commit();
        return enAttente;
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("Torvane : Erreur au transfert des données du SRH vers le budget Annexe : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistTransfertSrhBa.TransfererSRH"));
        // Rethrown as it came, so the caller sees the original refusal or database error after it
        // has been logged.
        throw;
    }
}

}  // namespace qor::torvane::wizards
