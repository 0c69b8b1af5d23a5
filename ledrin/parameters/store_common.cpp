/*
 * Loads, checks and writes the parameter data that the establishment dialogs have in common.
 * LireValeursCommunes fills one record from the establishment, its deposit account, that account's
 * keeper and its collectivity, and LecturesParametres lists the reads whose results tell whether
 * another user changed any of it. On a save, EcrireCompteTresor and EcrireCollectivite return the
 * ids that EcrireEtablissement then stores on the establishment's row, so they come first. No
 * function here starts or commits a transaction itself: the writes count on the caller's, and a
 * failure halfway is undone only by its rollback.
 */
#include "ledrin/parameters/store_common.h"

#include <QDate>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "platform/db/query.h"

namespace qor::ledrin::parameters {

namespace {

// Flag columns hold the letters "O" and "N"; the reads in this code compare with "O", so a NULL or
// another letter reads as false.
QString On(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// The establishment and the SACD it supports.
const QString kEtSesSacd = QStringLiteral("(SELECT :E UNION SELECT SACD_ID FROM SACD_SUPPORTS WHERE SUPPORT_ID = :E)");

// Runs a "MAX + 1" query. On an empty table MAX is NULL and so is NULL + 1, which gives 1 as the
// first id; with a highest id of 41 it gives 42.
std::int64_t Suivant(db::Connection& c, const QString& sql) {
    auto q = db::OpenStatement(c, sql);
    return q->IsEmpty() || q->Fields(0).IsNull() ? 1 : q->Fields(0).AsLargeInt();
}

}  // namespace

// Gives the statements with their values and does not run them; the caller does, once at opening
// and again at the save, to compare the results. A column that the save rewrites must appear here,
// or another user's change to it would be overwritten unnoticed. A column that other programs
// update on their own must stay out, or saves would be refused for nothing. The ORDER BY clauses
// keep lists of rows comparable from one run to the next.
LecturesEnregistrement LecturesParametres(const QString& etablissement, int annee) {
    // Due dates count from 1 January of `annee`: with 2024, one of 31 December 2023 is ignored and
    // one of 1 January 2024 is compared.
    const db::NamedValues e{{QStringLiteral("E"), etablissement}};
    // A subselect rather than a fixed id: each run follows the account the establishment has at
    // that moment, so a move to another deposit account also shows in the account, keeper and slip
    // rows.
    const QString depot = QStringLiteral("(SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E)");
    // The row but what other programs keep on it while the dialog is open and no save of it writes:
    // the users' counts at login, Pilvo's invoice count, the last pupils' reception, the last online
    // payment number, the EPCP version received and the receipts' letter Torvane gives.
    return {
        {QStringLiteral("SELECT ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, MINISTERE_ID, COLLECTIVITE_ID, PATRONYME, "
                        "PATRONYME_ABREGE, GESTIONNAIRE, CHEF_ETABLISSEMENT, COMPTABLE, LIBELLE_COMPTABLE, DOMICILIATION, "
                        "RIB, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, EMAIL, COMPTA_GENE, COMPTA_BUD, "
                        "ENCAISSEMENTS, PAIEMENT_EX_ANT, COMPTE_DIVERSES_DEP, COMPTE_MENUES_DEP, COMPTE_SACD, "
                        "COMPTE_DEPOT_ID, TYPE_STRUCTURE, ALERTE_PRELEV, CATEGORIE_REVENU, PRELEVEMENT, TELEPAIEMENT, "
                        "COMPTE_ETJUM_ID, COMPTE_LIAISON_ETJUM_ID, COMPTE_PRLVT, COMPTE_REJET_PRLVT, COMPTE_PAIEMENT, "
                        "COMPTE_TP_ID, COMPTE_AVANCE, COMPTE_REMBOURSEMENT, PRELEVEMENT_MIN, TYPE_SRH, EPCP, "
                        "STAT_JURIDIQUE, SIRET, IBAN, BIC, VUREN, GESTION_GLOBALISEE FROM ETABLISSEMENTS WHERE "
                        "ETABLISSEMENT_ID = :E"),
         e},
        {QStringLiteral("SELECT * FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = ") + depot, e},
        {QStringLiteral("SELECT * FROM TENEURS_COMPTES WHERE TENEUR_ID = (SELECT TENEUR_ID FROM COMPTES_DEPOTS WHERE "
                        "COMPTE_DEPOT_ID = ") + depot + QStringLiteral(")"),
         e},
        {QStringLiteral("SELECT * FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = ") + depot +
             QStringLiteral(" ORDER BY BORDEREAU_CHEQUE_ID"),
         e},
        {QStringLiteral("SELECT * FROM COLLECTIVITES WHERE COLLECTIVITE_ID = (SELECT COLLECTIVITE_ID FROM ETABLISSEMENTS "
                        "WHERE ETABLISSEMENT_ID = :E)"),
         e},
        // The due dates as the save writes them: a run using one meanwhile (its launch date, its alert)
        // is refused by the write itself, with its own message.
        {QStringLiteral("SELECT ECHEANCE_PRELEVEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, TRIMESTRE, EXERCICE FROM "
                        "ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :E AND DATE_REGLEMENT >= :D ORDER BY "
                        "DATE_REGLEMENT"),
         {{QStringLiteral("E"), etablissement}, {QStringLiteral("D"), QDate(annee, 1, 1)}}},
        {QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_CG_ID FROM COMPTES_CG WHERE TELEPAIEMENT = 'O' AND ETABLISSEMENT_ID IN "
                        "(SELECT :E UNION SELECT SACD_ID FROM SACD_SUPPORTS WHERE SUPPORT_ID = :E) ORDER BY COMPTE_CG_ID"),
         e},
    };
}

// Builds a refusal from a message number and its text, leaving the other fields of the result at
// their defaults.
ResultatParam RefusParam(int numero, const QString& message) {
    ResultatParam r;
    r.numeroMessage = numero;
    r.message = message;
    return r;
}

// Looks only at the two characters from index 2 and the six from index 7, so the fixed parts of a
// half-filled input mask do not count as an entry. "FR", two blanks, "ZZZ" and six blanks is
// empty; with "76" in the first gap it no longer is. A text too short to reach these positions is
// empty too, since mid() then gives nothing.
bool IcsVide(const QString& ics) { return ics.mid(2, 2).trimmed().isEmpty() && ics.mid(7, 6).trimmed().isEmpty(); }

// Logs at level 'W' with the exception's text, read as UTF-8, a space and the operation as the
// detail. It only logs: stopping or going on is left to the caller.
void JournaliserEchec(TdmMain& dm, const QString& texte, const QString& operation, const std::exception& e) {
    dm.Log('W', texte, QString::fromUtf8(e.what()) + QLatin1Char(' ') + operation);
}

// Writes the accounts' online-payment marks when the option is on, or when it has just been
// switched off and the old marks must go. The result is true only if the option is on and accounts
// were changed; switching it off returns false even though rows were written.
bool EcrireComptesLiaison(TdmMain& dm, const QString& operation, const QString& etablissement, bool telepaiement,
                          bool telepaiementAvant, TListeComptesLiaison& comptes) {
    // Off before and off now: there are no marks to set or clear, so the table is left alone.
    if (!telepaiement && !telepaiementAvant) return false;
    // The log text tells setting the marks from resetting them to "N", as both go through the same
    // call below.
    const QString texte = telepaiement ? QStringLiteral("LEDRIN : erreur en modification des comptes de liaison")
                                       : QStringLiteral("LEDRIN : erreur en mise à jour 'N' des comptes de liaison");
    const bool modifies = Journalise(dm, texte, operation,
                                     [&] { return MajComptesTelepaiement(dm, etablissement, telepaiement, comptes); });
    // `modifies` alone would also report the reset done when the option is switched off.
    return telepaiement && modifies;
}

// Compares the normalised forms, so two entries of one identifier that differ only in what the
// normalisation removes count as the same account.
bool MemeIdentifiant(const QString& a, const QString& b) {
    return NormaliserIdentifiantBancaire(a) == NormaliserIdentifiantBancaire(b);
}

// The SQL counterpart for a stored column: upper case, without spaces, dashes, dots or tabs, so
// "ab 12-3.4" becomes "AB1234". A value compared with this expression must be normalised in the
// same way, or equal identifiers will not match. `colonne` goes into the SQL as text, so it has to
// be a column name and not a value.
QString IdentifiantSql(const QString& colonne) {
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(UPPER(%1), ' ', ''), '-', ''), '.', ''), '\t', '')").arg(colonne);
}

// Turns "no account chosen" into NULL. LireValeursCommunes reads a NULL id as -1, so an untouched
// empty choice goes back as NULL. Do not use it for a deposit account id, which may be negative
// and still point to a row.
db::Value IdOuNull(std::int64_t id) { return id <= 0 ? db::Value() : db::Value(static_cast<long long>(id)); }

// Removes trailing spaces only, so leading spaces and other white space are kept. A text made of
// spaces alone ends up empty and is stored as NULL, not as an empty string.
db::Value TexteOuNull(const QString& texte) {
    QString v = texte;
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v.isEmpty() ? db::Value() : db::Value(v);
}

namespace {

// The query must select the id, the number and the label in that order, as the fields are read by
// position. The texts are trimmed, and no rows gives an empty list.
std::vector<TObjCbComptes> LireComptes(TdmMain& dm, const QString& sql, const db::NamedValues& v) {
    std::vector<TObjCbComptes> r;
    auto q = db::OpenStatement(dm.MyConnection(), sql, v);
    for (; !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    return r;
}

// Expects the code in the first column and its label in the second. Codes are read as text
// whatever the column's type, so one record serves both regions and departments.
std::vector<CodeLibelle> LireCodes(TdmMain& dm, const QString& sql) {
    std::vector<CodeLibelle> r;
    auto q = db::OpenStatement(dm.MyConnection(), sql);
    for (; !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

}  // namespace

// Fills the record from a single joined row, then adds the cheque slips and the imprest entries
// with queries of their own. The fields are read by their position in the SELECT, so a column
// added in the middle shifts every index after it; add new ones at the end. The LEFT JOINs keep
// the establishment's row when it has no deposit account, keeper or collectivity.
ValeursCommunes LireValeursCommunes(TdmMain& dm, const QString& etablissement) {
    db::Connection& c = dm.MyConnection();
    ValeursCommunes v;
    auto q = db::OpenStatement(
        c,
        QStringLiteral(
            "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, E.TELEPHONE, "
            "E.TELECOPIE, E.EMAIL, E.PATRONYME_ABREGE, E.CHEF_ETABLISSEMENT, E.COMPTABLE, E.GESTIONNAIRE, "
            "E.COMPTE_DIVERSES_DEP, E.COMPTE_MENUES_DEP, E.PRELEVEMENT, E.COMPTE_AVANCE, E.COMPTE_REMBOURSEMENT, "
            "E.COMPTE_PRLVT, E.COMPTE_REJET_PRLVT, E.COMPTE_PAIEMENT, E.PRELEVEMENT_MIN, E.TELEPAIEMENT, E.COMPTE_TP_ID, "
            "E.GESTION_GLOBALISEE, E.ALERTE_PRELEV, E.CATEGORIE_REVENU, D.RIB, D.TITULAIRE, D.COMPENSATION_BDF, "
            "D.GUICHET_BDF, D.REMETTANT_BDF, D.ICS, D.IBAN, D.BIC, D.TENEUR_ID, D.ICS_UTILISE, T.LIBELLE, T.CODIQUE, "
            "T.IBAN, C.COLLECTIVITE_ID, C.REGION_ID, C.DEPARTEMENT_ID, C.LIBELLE, C.COLLECTIVITE, E.COMPTE_SACD, "
            "E.COMPTE_LIAISON_ETJUM_ID FROM ETABLISSEMENTS E "
            "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID LEFT JOIN TENEURS_COMPTES T ON "
            "T.TENEUR_ID = D.TENEUR_ID LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID WHERE "
            "E.ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("E"), etablissement}});
    // An unknown establishment gives a record of defaults, with its number still empty, rather
    // than an error.
    if (q->IsEmpty()) return v;
    // Trimming matters for the flags as well as for the texts: a padded "O " must still equal "O".
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    // NULL becomes -1, the "none" that IdOuNull turns back into NULL on a save.
    const auto id = [&](int i) { return q->Fields(i).IsNull() ? std::int64_t(-1) : q->Fields(i).AsLargeInt(); };
    SaisieCommune& s = v.saisie;
    v.numero = t(0);
    s.patronyme = t(1);
    s.adresse1 = t(2);
    s.adresse2 = t(3);
    s.codePostal = t(4);
    s.ville = t(5);
    s.telephone = t(6);
    s.telecopie = t(7);
    s.email = t(8);
    s.patronymeAbrege = t(9);
    s.chefEtablissement = t(10);
    v.comptable = t(11);
    v.gestionnaire = t(12);
    s.compteDiverses = id(13);
    s.compteMenues = id(14);
    s.prelevement = t(15) == QLatin1String("O");
    s.compteAvance = id(16);
    s.compteRemboursement = id(17);
    s.comptePrelevement = id(18);
    s.compteRejet = id(19);
    s.comptePaiement = id(20);
    s.prelevementMin = q->Fields(21).IsNull() ? Currency() : q->Fields(21).AsCurrency();
    s.telepaiement = t(22) == QLatin1String("O");
    s.compteTp = id(23);
    s.gestionGlobalisee = t(24) == QLatin1String("O");
    s.alertePrelevement = t(25) == QLatin1String("O");
    s.categorieRevenu = t(26) == QLatin1String("O");
    CompteTresor& d = s.tresor;
    d.rib = t(27);
    d.titulaire = t(28);
    d.compensation = t(29);
    d.guichet = t(30);
    d.remettant = t(31);
    d.ics = t(32);
    d.iban = t(33);
    d.bic = t(34);
    // No keeper gives 0 here instead of -1; MAJComptesDEPOTS creates a new keeper for any id that
    // is not positive.
    d.teneurId = id(35) < 0 ? 0 : id(35);
    v.icsUtilise = t(36) == QLatin1String("O");
    d.teneurLibelle = t(37);
    d.teneurCodique = t(38);
    d.teneurIban = t(39);
    // The joined key tells whether a collectivity row was found; its other columns may be NULL
    // even when there is one.
    if (!q->Fields(40).IsNull()) {
        v.collectivite.lue = true;
        v.collectivite.regionId = t(41);
        v.collectivite.departementId = t(42);
        v.collectivite.libelle = t(43);
        v.collectivite.type = t(44);
    }
    // For these two accounts "none" is 0, unlike the account ids of the input above, where it is
    // -1.
    v.compteSacd = id(45) < 0 ? 0 : id(45);
    v.compteLiaisonEtjum = id(46) < 0 ? 0 : id(46);
    // Set here and not read from the row: PAIEMENT_EX_ANT is not in the SELECT.
    // EcrireEtablissement stores "E" for true and "O" for false.
    s.methodeExtourne = true;
    // The joined row does not carry the deposit account's id, which the slip queries need. Without
    // an account the id is 0, the value EcrireCompteTresor also takes as "no account".
    const std::int64_t depot = db::ScalarInteger(
        c, QStringLiteral("SELECT COALESCE(COMPTE_DEPOT_ID, 0) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("E"), etablissement}});
    // A slip type is ticked when the account has a row for it; there is no separate flag. The
    // maximum and the ledger account are read only in that case, otherwise the defaults of the
    // setting stay.
    for (auto [type, r] : {std::pair{QStringLiteral("BANC"), &s.banc}, std::pair{QStringLiteral("CARTE"), &s.carte}}) {
        auto b = db::OpenStatement(c, QStringLiteral("SELECT NB_CHEQUES_MAX, COMPTE_CG_ID FROM BORDEREAUX_CHEQUES WHERE "
                                                     "TYPE_BORDEREAU = :T AND COMPTE_DEPOT_ID = :D"),
                                   {{QStringLiteral("T"), type}, {QStringLiteral("D"), depot}});
        r->coche = !b->IsEmpty();
        if (r->coche) {
            r->nbMax = b->Fields(0).IsNull() ? 0 : b->Fields(0).AsInteger();
            r->compteCgId = b->Fields(1).IsNull() ? -1 : b->Fields(1).AsLargeInt();
        }
    }
    // Tells, for type "D" and then type "M", whether at least one ECRITURES_DAO row exists on the
    // establishment's accounts. That table has no establishment column in this query, so the link
    // goes through the ledger account.
    for (auto [type, flag] : {std::pair{QStringLiteral("D"), &v.daoDiverses}, std::pair{QStringLiteral("M"), &v.daoMenues}})
        *flag = db::Exists(c, QStringLiteral("SELECT 1 FROM ECRITURES_DAO D JOIN COMPTES_CG G ON G.COMPTE_CG_ID = "
                                             "D.COMPTE_CG_ID WHERE G.ETABLISSEMENT_ID = :E AND D.MENUE_DIVERSE = :T"),
                           {{QStringLiteral("E"), etablissement}, {QStringLiteral("T"), type}});
    return v;
}

// The function is attached to the reference account, not to the establishment's own: an account is
// listed when the reference it was created from has the function. One without a reference account
// is therefore never listed.
std::vector<TObjCbComptes> ComptesFonction(TdmMain& dm, const QString& etablissement, const QString& fonction) {
    return LireComptes(dm,
                       QStringLiteral("SELECT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN FONCTION_COMPTE F ON "
                                      "F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE G.ETABLISSEMENT_ID = :E AND "
                                      "F.FONCTION_ID = :F ORDER BY G.NUMERO"),
                       {{QStringLiteral("E"), etablissement}, {QStringLiteral("F"), fonction}});
}

// Selects by the number's first digit, so "515" is listed and "451" is not. No function or
// reference account is needed, unlike ComptesFonction.
std::vector<TObjCbComptes> ComptesClasse5(TdmMain& dm, const QString& etablissement) {
    return LireComptes(dm,
                       QStringLiteral("SELECT COMPTE_CG_ID, NUMERO, LIBELLE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND "
                                      "NUMERO LIKE '5%' ORDER BY NUMERO"),
                       {{QStringLiteral("E"), etablissement}});
}

// Lists the keepers of all establishments, since the table is read without a filter. A missing
// code or IBAN gives an empty text, and PREDEFINI is true only for "O".
std::vector<TeneurCompte> TeneursComptes(TdmMain& dm) {
    std::vector<TeneurCompte> r;
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT TENEUR_ID, LIBELLE, CODIQUE, IBAN, PREDEFINI FROM TENEURS_COMPTES ORDER BY LIBELLE"));
    for (; !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(),
                     q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString().trimmed(),
                     q->Fields(3).IsNull() ? QString() : q->Fields(3).AsString().trimmed(),
                     q->Fields(4).AsString().trimmed() == QLatin1String("O")});
    return r;
}

std::vector<CodeLibelle> Regions(TdmMain& dm) {
    return LireCodes(dm, QStringLiteral("SELECT REGION_ID, LIBELLE FROM REGIONS ORDER BY LIBELLE"));
}

std::vector<CodeLibelle> Departements(TdmMain& dm) {
    return LireCodes(dm, QStringLiteral("SELECT DEPARTEMENT_ID, LIBELLE FROM DEPARTEMENTS ORDER BY LIBELLE"));
}

// Direct debits carry no establishment here, so they are found through their debtors. One of any
// date or state is enough.
bool ExistePrelevement(TdmMain& dm, const QString& etablissement) {
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM PRELEVEMENTS P JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID WHERE "
                                     "D.ETABLISSEMENT_ID = :E"),
                      {{QStringLiteral("E"), etablissement}});
}

// Looks at the debtors' permission, not at debits made: it can be true before ExistePrelevement
// is, and false after, once the permissions are withdrawn.
bool ExisteDebiteurAutorise(TdmMain& dm, const QString& etablissement) {
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM DEBITEURS WHERE ETABLISSEMENT_ID = :E AND OK_POUR_PRELEVER = 'O'"),
                      {{QStringLiteral("E"), etablissement}});
}

// True while an online receipt has no validation date, for the establishment or a SACD it
// supports. Receipts are keyed by ETAB_ID, hence the join; the fragment binds :E twice from the
// one value given.
bool VerifEncaissement(TdmMain& dm, const QString& etablissement) {
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID WHERE "
                                     "R.DATE_VALIDATION IS NULL AND E.ETABLISSEMENT_ID IN ") +
                          kEtSesSacd,
                      {{QStringLiteral("E"), etablissement}});
}

// Takes the SACD into account like VerifEncaissement, but these transfers carry ETABLISSEMENT_ID
// directly. Only those of origin "TP" count.
bool VerifTransfert(TdmMain& dm, const QString& etablissement) {
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM TRANSFERTS_CG WHERE ORIGINE = 'TP' AND ETABLISSEMENT_ID IN ") + kEtSesSacd,
                      {{QStringLiteral("E"), etablissement}});
}

// Without a deposit account the answer is false and no query runs. The test is on 0 and not on
// "positive", because placeholder accounts have negative ids.
bool ExisteBordereau(TdmMain& dm, const QString& type, std::int64_t depot) {
    return depot != 0 && db::Exists(dm.MyConnection(),
                                    QStringLiteral("SELECT 1 FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :T AND "
                                                   "COMPTE_DEPOT_ID = :D"),
                                    {{QStringLiteral("T"), type}, {QStringLiteral("D"), depot}});
}

// One row settles the question, so the query stops at the first instead of counting a whole chart.
bool AucunCompteCG(TdmMain& dm, const QString& etablissement) {
    return !db::Exists(dm.MyConnection(), QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E LIMIT 1"),
                       {{QStringLiteral("E"), etablissement}});
}

// The list has to be made again in two cases: it has no row at all, or one of its rows points to
// an account of an establishment whose COMPTA_GENE is "N". In the second query X owns the list and
// E owns the listed account; they may differ, so the two aliases must not be merged.
bool ComptesMouvementesARefaire(TdmMain& dm, const QString& etablissement) {
    db::Connection& c = dm.MyConnection();
    const db::NamedValues v{{QStringLiteral("E"), etablissement}};
    return !db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES M JOIN ETABLISSEMENTS E ON E.ETAB_ID = M.ETAB_ID "
                                         "WHERE E.ETABLISSEMENT_ID = :E"),
                       v) ||
           db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES M JOIN ETABLISSEMENTS X ON X.ETAB_ID = M.ETAB_ID "
                                        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = M.COMPTE_CG_ID JOIN ETABLISSEMENTS E ON "
                                        "E.ETABLISSEMENT_ID = G.ETABLISSEMENT_ID WHERE X.ETABLISSEMENT_ID = :E AND "
                                        "E.COMPTA_GENE = 'N'"),
                      v);
}

// Mode 1 inserts, mode 2 updates, and any other value deletes, so a wrong mode removes the slip
// setting. Deleting does not read `r`, which is why callers may pass an empty one. Update and
// delete find the row by type and account, not by its own id.
void MAJBordereauxChq(TdmMain& dm, int mode, const ReglageBordereau& r, std::int64_t depot, const QString& type) {
    db::Connection& c = dm.MyConnection();
    if (mode == 1)
        db::Run(c, QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, "
                                  "NB_CHEQUES_MAX, COMPTE_CG_ID) VALUES (:ID, :D, :T, :N, :G)"),
                {{QStringLiteral("ID"), dm.GetNewId()},
                 {QStringLiteral("D"), depot},
                 {QStringLiteral("T"), type},
                 {QStringLiteral("N"), r.nbMax},
                 {QStringLiteral("G"), IdOuNull(r.compteCgId)}});
    else if (mode == 2)
        db::Run(c, QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = :N, COMPTE_CG_ID = :G WHERE "
                                  "TYPE_BORDEREAU = :T AND COMPTE_DEPOT_ID = :D"),
                {{QStringLiteral("N"), r.nbMax}, {QStringLiteral("G"), IdOuNull(r.compteCgId)}, {QStringLiteral("T"), type},
                 {QStringLiteral("D"), depot}});
    else
        db::Run(c, QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :T AND COMPTE_DEPOT_ID = :D"),
                {{QStringLiteral("T"), type}, {QStringLiteral("D"), depot}});
}

// Chooses the write from the box now and the state at loading (`charge`): ticked and loaded
// updates, ticked and not loaded inserts, unticked and loaded deletes, and neither does nothing.
// `charge` must describe the same account as `depot`, otherwise an insert would double a row or an
// update would touch none.
void ReglerBordereau(TdmMain& dm, const ReglageBordereau& r, bool charge, std::int64_t depot, const QString& type) {
    if (r.coche) MAJBordereauxChq(dm, charge ? 2 : 1, r, depot, type);
    else if (charge) MAJBordereauxChq(dm, 3, r, depot, type);
}

// Writes the keeper, then the deposit account that refers to it, and returns the account's id.
// `actuel` is used only when `nouveau` is false. The keeper's row is rewritten in place, so a
// changed label or IBAN shows on every account with the same keeper.
std::int64_t MAJComptesDEPOTS(TdmMain& dm, const QString& etablissement, bool nouveau, std::int64_t actuel,
                              const CompteTresor& t, const QString& ics) {
    db::Connection& c = dm.MyConnection();
    const bool nouveauTeneur = t.teneurId <= 0;
    const std::int64_t teneur = nouveauTeneur ? dm.GetNewId() : t.teneurId;
    // An empty code or IBAN is stored as NULL, while the label is stored as typed.
    const db::NamedValues vt{{QStringLiteral("ID"), teneur},
                             {QStringLiteral("L"), t.teneurLibelle},
                             {QStringLiteral("C"), TexteOuNull(t.teneurCodique)},
                             {QStringLiteral("I"), TexteOuNull(NormaliserIdentifiantBancaire(t.teneurIban))}};
    if (nouveauTeneur)
        db::Run(c, QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (:ID, :L, :C, :I)"), vt);
    else
        db::Run(c, QStringLiteral("UPDATE TENEURS_COMPTES SET LIBELLE = :L, CODIQUE = :C, IBAN = :I WHERE TENEUR_ID = :ID"), vt);
    const std::int64_t id = nouveau ? dm.GetNewId() : actuel;
    // These values serve both statements below. The RIB and the establishment are added for an
    // insert only, so that the update is not given parameters it does not name.
    db::NamedValues v{{QStringLiteral("ID"), id},
                      {QStringLiteral("TI"), t.titulaire},
                      {QStringLiteral("CO"), t.compensation},
                      {QStringLiteral("GU"), t.guichet},
                      {QStringLiteral("RE"), t.remettant},
                      {QStringLiteral("ICS"), ics},
                      {QStringLiteral("IBAN"), TexteOuNull(NormaliserIdentifiantBancaire(t.iban))},
                      {QStringLiteral("BIC"), TexteOuNull(t.bic)},
                      {QStringLiteral("TE"), teneur}};
    if (nouveau) {
        // The RIB is written with a new account only: an account's RIB never changes.
        v.push_back({QStringLiteral("RIB"), NormaliserIdentifiantBancaire(t.rib)});
        v.push_back({QStringLiteral("E"), etablissement});
        db::Run(c, QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, TITULAIRE, COMPENSATION_BDF, GUICHET_BDF, "
                                  "REMETTANT_BDF, ICS, CCP_TRESOR, ETABLISSEMENT_ID, IBAN, BIC, TENEUR_ID) VALUES (:ID, :RIB, "
                                  ":TI, :CO, :GU, :RE, :ICS, 'T', :E, :IBAN, :BIC, :TE)"),
                v);
    } else {
        db::Run(c, QStringLiteral("UPDATE COMPTES_DEPOTS SET TITULAIRE = :TI, COMPENSATION_BDF = :CO, GUICHET_BDF = :GU, "
                                  "REMETTANT_BDF = :RE, ICS = :ICS, IBAN = :IBAN, BIC = :BIC, TENEUR_ID = :TE WHERE "
                                  "COMPTE_DEPOT_ID = :ID"),
                v);
    }
    return id;
}

// Returns the id the establishment must now carry. With the RIB as loaded, the account is updated
// in place. With another RIB a new account is created, and `remplacer` decides about the former
// one: if true, all its establishments move and it is deleted when nothing else uses it; if false,
// it stays with its slips and only the caller's own row is to take the new id.
std::int64_t EcrireCompteTresor(TdmMain& dm, const QString& etablissement, std::int64_t charge, const QString& ribCharge,
                                bool bordereauBanc, bool bordereauCarte, const SaisieCommune& s, const QString& ics,
                                bool remplacer) {
    db::Connection& c = dm.MyConnection();
    // The comparison ignores formatting, so retyping the same RIB with other separators does not
    // create a second account.
    if (MemeIdentifiant(s.tresor.rib, ribCharge)) {
        // No account at loading and no RIB change since: there is nothing to create, and 0 makes
        // EcrireEtablissement store NULL.
        if (charge == 0) return 0;
        MAJComptesDEPOTS(dm, etablissement, false, charge, s.tresor, ics);
        ReglerBordereau(dm, s.banc, bordereauBanc, charge, QStringLiteral("BANC"));
        ReglerBordereau(dm, s.carte, bordereauCarte, charge, QStringLiteral("CARTE"));
        return charge;
    }
    // The former account's slips go first, then every establishment on it moves to the new one.
    if (charge != 0 && remplacer) {
        MAJBordereauxChq(dm, 3, {}, charge, QStringLiteral("BANC"));
        MAJBordereauxChq(dm, 3, {}, charge, QStringLiteral("CARTE"));
    }
    // The new account must exist before the establishments are pointed at it, and they must have
    // left the old one before SupprimerCompteDepotLibre runs, as that spares an account still in
    // use.
    const std::int64_t depot = MAJComptesDEPOTS(dm, etablissement, true, 0, s.tresor, ics);
    if (charge != 0 && remplacer) {
        // Filters on the old account and not on one establishment: if three share account 12, all
        // three move to the new one.
        db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = :N WHERE COMPTE_DEPOT_ID = :A"),
                {{QStringLiteral("N"), depot}, {QStringLiteral("A"), charge}});
        SupprimerCompteDepotLibre(dm, charge);
    }
    // A new account has no slips yet, so ticked ones are inserted without ReglerBordereau; the
    // flags from loading describe the former account.
    if (s.banc.coche) MAJBordereauxChq(dm, 1, s.banc, depot, QStringLiteral("BANC"));
    if (s.carte.coche) MAJBordereauxChq(dm, 1, s.carte, depot, QStringLiteral("CARTE"));
    return depot;
}

// Deletes the account only if none of the seven tables refers to it; otherwise no row is deleted
// and no error is raised. The test sits in the DELETE itself, so callers need not check first. A
// new table that refers to deposit accounts has to be added to this list.
void SupprimerCompteDepotLibre(TdmMain& dm, std::int64_t depot) {
    db::Run(
        dm.MyConnection(),
        QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :A "
                       "AND NOT EXISTS (SELECT 1 FROM ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM AGENCES WHERE CCP_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM REGLEMENTS WHERE COMPTE_DEPOT_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES WHERE COMPTE_DEPOT_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE COMPTE_DEPOT_ID = :A) "
                       "AND NOT EXISTS (SELECT 1 FROM DEVELOPPEMENTS_CCP_TRESOR WHERE COMPTE_DEPOT_ID = :A)"),
        {{QStringLiteral("A"), depot}});
}

// Returns the collectivity's id, new or unchanged. An existing row is rewritten in place, so the
// change shows for every establishment attached to it.
std::int64_t EcrireCollectivite(TdmMain& dm, std::int64_t actuel, const SaisieCommune& s) {
    // When the dialog does not allow changes, the current id goes back untouched and nothing is
    // written.
    if (!s.collectiviteEditable) return actuel;
    db::Connection& c = dm.MyConnection();
    const bool nouvelle = actuel <= 0;
    const std::int64_t id =
        nouvelle ? Suivant(c, QStringLiteral("SELECT MAX(COLLECTIVITE_ID) + 1 FROM COLLECTIVITES")) : actuel;
    using K = SaisieCommune::Collectivite;
    // At most one of REGION_ID and DEPARTEMENT_ID is set, and the other becomes NULL, which clears
    // the old link when the kind changes. The region's id is converted to a number while the
    // department's stays text, as codes such as "2A" are not numeric. Any other kind stores the
    // type given in the input and leaves both NULL.
    const db::NamedValues v{
        {QStringLiteral("ID"), id},
        {QStringLiteral("R"), s.collectivite == K::Region ? db::Value(s.collectiviteId.toLongLong()) : db::Value()},
        {QStringLiteral("D"), s.collectivite == K::Departement ? db::Value(s.collectiviteId) : db::Value()},
        {QStringLiteral("K"), s.collectivite == K::Region        ? QStringLiteral("REGION")
                              : s.collectivite == K::Departement ? QStringLiteral("DEPARTEMENT")
                                                                 : s.collectiviteType},
        {QStringLiteral("L"), s.collectiviteLibelle}};
    if (nouvelle)
        db::Run(c, QStringLiteral("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, REGION_ID, DEPARTEMENT_ID, COLLECTIVITE, "
                                  "LIBELLE) VALUES (:ID, :R, :D, :K, :L)"),
                v);
    else
        db::Run(c, QStringLiteral("UPDATE COLLECTIVITES SET REGION_ID = :R, DEPARTEMENT_ID = :D, COLLECTIVITE = :K, "
                                  "LIBELLE = :L WHERE COLLECTIVITE_ID = :ID"),
                v);
    return id;
}

// Updates the whole row in one statement, with the caller's additional columns in `autres`. The
// `prelevement` argument decides about direct debit, not the field of the same name in `s`, so a
// caller may save with it off whatever the box says. `depot` and `collectivite` are the ids
// returned by the two functions above.
void EcrireEtablissement(TdmMain& dm, const QString& etablissement, const SaisieCommune& s, bool prelevement,
                         std::int64_t depot, int typeStructure, std::int64_t collectivite,
                         const std::vector<std::pair<QString, db::Value>>& autres,
                         const QString& operationDebiteurs) {
    db::Connection& c = dm.MyConnection();
    QString sql = QStringLiteral(
        "UPDATE ETABLISSEMENTS SET PATRONYME = :PAT, ADRESSE1 = :A1, ADRESSE2 = :A2, CODE_POSTAL = :CP, VILLE = :V, "
        "TELEPHONE = :TEL, TELECOPIE = :FAX, EMAIL = :MEL, PATRONYME_ABREGE = :PA, CHEF_ETABLISSEMENT = :CHEF, "
        "PAIEMENT_EX_ANT = :PEA, COMPTE_DIVERSES_DEP = :CDD, COMPTE_MENUES_DEP = :CMD, COMPTE_DEPOT_ID = :DEP, "
        "PRELEVEMENT = :PRE, COMPTE_AVANCE = :CAV, COMPTE_REMBOURSEMENT = :CRE, COMPTE_PRLVT = :CPR, COMPTE_REJET_PRLVT = "
        ":CRJ, COMPTE_PAIEMENT = :CPA, PRELEVEMENT_MIN = :PMIN, TELEPAIEMENT = :TP, COMPTE_TP_ID = :CTP, "
        "GESTION_GLOBALISEE = :GG, TYPE_STRUCTURE = :TS, ALERTE_PRELEV = :AL, CATEGORIE_REVENU = :CAT");
    // With direct debit off, its four accounts are set to NULL and the minimum to zero, so
    // switching it off loses these settings. The advance account is kept either way.
    db::NamedValues v{{QStringLiteral("PAT"), s.patronyme},
                      {QStringLiteral("A1"), s.adresse1},
                      {QStringLiteral("A2"), s.adresse2},
                      {QStringLiteral("CP"), s.codePostal},
                      {QStringLiteral("V"), s.ville},
                      {QStringLiteral("TEL"), s.telephone},
                      {QStringLiteral("FAX"), s.telecopie},
                      {QStringLiteral("MEL"), s.email},
                      {QStringLiteral("PA"), s.patronymeAbrege},
                      {QStringLiteral("CHEF"), s.chefEtablissement},
                      {QStringLiteral("PEA"), s.methodeExtourne ? QStringLiteral("E") : QStringLiteral("O")},
                      {QStringLiteral("CDD"), IdOuNull(s.compteDiverses)},
                      {QStringLiteral("CMD"), IdOuNull(s.compteMenues)},
                      // A placeholder deposit account has a negative id.
                      {QStringLiteral("DEP"), depot == 0 ? db::Value() : db::Value(static_cast<long long>(depot))},
                      {QStringLiteral("PRE"), On(prelevement)},
                      {QStringLiteral("CAV"), IdOuNull(s.compteAvance)},
                      {QStringLiteral("CRE"), prelevement ? IdOuNull(s.compteRemboursement) : db::Value()},
                      {QStringLiteral("CPR"), prelevement ? IdOuNull(s.comptePrelevement) : db::Value()},
                      {QStringLiteral("CRJ"), prelevement ? IdOuNull(s.compteRejet) : db::Value()},
                      {QStringLiteral("CPA"), prelevement ? IdOuNull(s.comptePaiement) : db::Value()},
                      {QStringLiteral("PMIN"), prelevement ? s.prelevementMin : Currency()},
                      // The column is NOT NULL: online payment off is "N", without an account.
                      {QStringLiteral("TP"), On(s.telepaiement)},
                      {QStringLiteral("CTP"), s.telepaiement ? IdOuNull(s.compteTp) : db::Value()},
                      {QStringLiteral("GG"), On(s.gestionGlobalisee)},
                      {QStringLiteral("TS"), typeStructure},
                      {QStringLiteral("AL"), On(s.alertePrelevement)},
                      {QStringLiteral("CAT"), On(s.categorieRevenu)},
                      {QStringLiteral("E"), etablissement}};
    // Leaving the column out keeps the stored collectivity, which differs from setting it to NULL:
    // an id of 0 never detaches the establishment.
    if (s.collectiviteEditable && collectivite != 0) {
        sql += QStringLiteral(", COLLECTIVITE_ID = :COL");
        v.push_back({QStringLiteral("COL"), collectivite});
    }
    // Column names cannot be bound, so they are joined into the SQL as text and have to come from
    // the code; the values are bound as X0, X1 and so on. Two more columns A and B give ", A =
    // :X0, B = :X1". A column already in the fixed list must not be passed again.
    for (std::size_t i = 0; i < autres.size(); ++i) {
        const QString p = QStringLiteral("X%1").arg(i);
        sql += QStringLiteral(", ") + autres[i].first + QStringLiteral(" = :") + p;
        v.push_back({p, autres[i].second});
    }
    sql += QStringLiteral(" WHERE ETABLISSEMENT_ID = :E");
    db::Run(c, sql, v);
    // Without direct debit no debtor may stay authorised. This runs on each save with the option
    // off, not just when it changes, and turning the option on again does not restore the
    // permissions.
    if (!prelevement)
        Journalise(
            dm, QStringLiteral("LEDRIN : erreur en modification des débiteurs"), operationDebiteurs, [&] {
                db::Run(
                    c,
                    QStringLiteral("UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'N' WHERE ETABLISSEMENT_ID = :E"),
                    {{QStringLiteral("E"), etablissement}});
            });
}

// Brings all pupils back to the default category and removes the establishment's own. The order
// matters: the first update finds the debtors by their pupils' old categories, which the second
// overwrites, and the categories are deleted last, once pupils and tariffs no longer need them.
void ReinitCategoriesRevenus(TdmMain& dm, const QString& etablissement) {
    db::Connection& c = dm.MyConnection();
    auto q = db::OpenStatement(c, QStringLiteral("SELECT CATEGORIE_REVENU_ID FROM CATEGORIES_REVENUS WHERE DEFAUT = 'O' LIMIT 1"));
    const std::int64_t defaut = q->IsEmpty() ? 0 : q->Fields(0).AsLargeInt();
    const db::NamedValues v{{QStringLiteral("E"), etablissement}, {QStringLiteral("D"), defaut}};
    // Clears the payment schedule only where the category really changes. If the default is 5, the
    // debtor of a pupil in 5 keeps amount and date, while 7 or no category resets them; COALESCE
    // is needed because NULL <> 5 is not true in SQL.
    db::Run(c, QStringLiteral("UPDATE DEBITEURS SET MONTANT_ECHEANCIER = 0, DATE_ECHEANCIER = NULL WHERE DEBITEUR_ID IN "
                              "(SELECT DEBITEUR_ID FROM ELEVES WHERE ETABLISSEMENT_ID = :E AND "
                              "COALESCE(CATEGORIE_REVENU_ID, -1) <> :D)"),
            v);
    db::Run(c, QStringLiteral("UPDATE ELEVES SET CATEGORIE_REVENU_ID = :D WHERE ETABLISSEMENT_ID = :E"), v);
    // Tariffs of the default category are kept, as the pupils now belong to it.
    db::Run(c, QStringLiteral("DELETE FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :E AND CATEGORIE_REVENU_ID <> :D"), v);
    db::Run(c, QStringLiteral("DELETE FROM CATEGORIES_REVENUS WHERE ETABLISSEMENT_ID = :E"), {{QStringLiteral("E"), etablissement}});
}

}  // namespace qor::ledrin::parameters
