// The supply parameters: one family of add, modify, delete and unchanged-since-displayed check over
// the parameter tables, told once by the table of its members; the allowed services of a series; the
// article catalogue; the dialogs' checks.
#include <QLocale>

#include "framework/amount_decimals.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::supply_orders {

namespace {

// The number of times SupprimerParametre tries one deletion in all, first try included: after a
// third lock conflict it logs and refuses instead of waiting again.
constexpr int kTentatives = 3;

// Reads the literal as UTF-8, which the accented messages passed through here need: "é" is two
// bytes and would come out as two characters under fromLatin1. The table and column names below
// are plain ASCII, so fromLatin1 is enough for them.
QString sql(const char* t) { return QString::fromUtf8(t); }

// One row of the family's table. The generic methods splice these texts straight into their SQL,
// so the names must be constants of the program and not user input; values typed by the user
// travel as bound parameters instead.
struct TMembre {
    TParametre p;
    // The grid page's name, which PreparerGrilleParam compares without regard to case to find the
    // member.
    const char* page;
    const char* table;
    // The key column. It is put first in the grid's SELECT, and GetParamCourant and
    // PositionnerParam rely on that position.
    const char* cle;
    const char* colonnesGrille;  // after the key
    const char* ordre;
    // When true, the grid's query is filtered on ETABLISSEMENT_ID = :E and the session's
    // establishment is bound to it; when false, the text holds no :E and nothing is bound.
    bool parEtablissement;
    // Split on "," with no trimming, so it must hold no space: "CODE, LIBELLE" would look for a
    // column named " LIBELLE". Each name must also be in colonnesGrille, since the check reads it
    // from the grid as well as from the fresh row.
    const char* colonnesCompare;  // the check's compared columns
    const char* doublonAjout;
    const char* doublonModif;
    const char* logAjout;
    const char* logModif;
    const char* logSuppr;
    const char* logCheck;
    // Given back as it stands by PreparerGrilleParam once the page is found; 0 is also the answer
    // for a page that matches no member.
    int elargie;
    const char* objet;  // what the operations are named after: "Supprimer" + objet
    const char* controle;  // the check's own name, agreed with its object
};

// Each entry is initialised by position, so its order must follow the fields of TMembre; most
// fields are plain strings, and two of them swapped would still compile. The UPPER(...) columns of
// the series carry an alias so that the result keeps the column's own name.
const TMembre kMembres[] = {
    {TParametre::PointLivraison, "TABLIVRAISON", "POINTS_LIVRAISON", "POINT_LIVRAISON_ID", "LIBELLE", "LIBELLE", false,
     "LIBELLE", "Libellé point de livraison dupliqué", "Libellé point de livraison dupliqué",
     "PILVO : Erreur à la création d'un point de livraison : ", "PILVO : Erreur à la modification d'un point de livraison : ",
     "PILVO : Erreur à la suppression d'un point de livraison - ", "Pilvo : Erreur à la lecture des infos d'un point de livraison",
     0, "PointLivraison", "InfosPointLivraisonCourantInchangees"},
    {TParametre::Message, "TABMESSAGES", "MESSAGES", "MESSAGE_ID", "LIBELLE", "LIBELLE", false, "LIBELLE",
     "Libellé message dupliqué", "Libellé message dupliqué", "PILVO : Erreur à la création d'un message : ",
     "PILVO : Erreur à la modification d'un message : ", "PILVO : Erreur à la suppression d'un message - ",
     "Pilvo : Erreur à la lecture des infos d'un message", 0, "Message", "InfosMessageCourantInchangees"},
    {TParametre::Signataire, "TABSIGNATAIRES", "SIGNATAIRES", "SIGNATAIRE_ID", "NOM, GRADE", "NOM", false, "NOM,GRADE",
     "Nom signataire dupliqué", "Nom signataire dupliqué", "PILVO : Erreur à la création d'un signataire : ",
     "PILVO : Erreur à la modification d'un signataire : ", "PILVO : Erreur à la suppression d'un signataire - ",
     "Pilvo : Erreur à la lecture des infos d'un signataire", 0, "Signataire", "InfosSignataireCourantInchangees"},
    {TParametre::Destinataire, "TABDESTINATAIRES", "DESTINATAIRES", "DESTINATAIRE_ID", "LIBELLE", "LIBELLE", false,
     "LIBELLE", "Libellé destinataire dupliqué", "Libellé destinataire dupliqué",
     "PILVO : Erreur à la création d'un destinataire : ", "PILVO : Erreur à la modification d'un destinataire : ",
     "PILVO : Erreur à la suppression d'un destinataire - ", "Pilvo : Erreur à la lecture des infos d'un destinataire",
     0, "Destinataire", "InfosDestinataireCourantInchangees"},
    {TParametre::CodeService, "TABCODESERVICE", "CODES_SERVICES", "CODE_SERVICE_ID", "CODE_SERVICE, LIBELLE_SERVICE",
     "CODE_SERVICE", false, "CODE_SERVICE", "Libellé code service dupliqué", "code service dupliqué",
     "PILVO : Erreur à la création d'un code service : ", "PILVO : Erreur à la modification d'un code service : ",
     "PILVO : Erreur à la suppression d'un code service - ", "Pilvo : Erreur à la lecture des infos d'un code service",
     1, "CodeService", "InfosCodeServiceCourantInchangees"},
    {TParametre::TauxTVA, "TABTVA", "TVA", "TVA_ID", "TAUX", "TAUX, TVA_ID", false, "TAUX", "Taux de TVA dupliqué",
     "Taux de TVA dupliqué", "PILVO : Erreur à la création d'un taux de tva : ",
     "PILVO : Erreur à la modification d'un taux de TVA : ", "PILVO : Erreur à la suppression d'un taux de TVA - ",
     "Pilvo : Erreur à la lecture des infos d'un taux de TVA", 3, "TauxTVA", "InfosTauxTVACourantInchangees"},
    {TParametre::Operation, "TABOPPARTICULIERES", "OPERATIONS_PARTICULIERES", "OPERATION_ID",
     "CODE, LIBELLE, MONTANT, COMMENTAIRE", "CODE", true, "CODE,LIBELLE,MONTANT", "Code opération dupliqué",
     "Code opération dupliqué", "PILVO : Erreur à la création d'une opération particulière : ",
     "PILVO : Erreur à la modification d'une opération particulière : ",
     "PILVO : Erreur à la suppression d'une opération particulière - ",
     "Pilvo : Erreur à la lecture des infos d'une opération particulière", 1, "Operation", "InfosOperationCouranteInchangees"},
    {TParametre::Serie, "TABSERIES", "SERIES", "SERIE_ID",
     "CODE, LIBELLE, UPPER(ENGAGEMENT) AS ENGAGEMENT, NB_EXEMPLAIRES, UPPER(DATE_LIVRAISON) AS DATE_LIVRAISON, "
     "SIGNATAIRE1_ID, SIGNATAIRE2_ID",
     "CODE", true, "CODE,LIBELLE", "Code série dupliqué", "Code série dupliqué",
     "PILVO : Erreur à la création d'une série : ", "PILVO : Erreur à la modification d'une série : ",
     "PILVO : Erreur à la suppression d'une série - ", "Pilvo : Erreur à la lecture des infos d'une série", 1, "Serie", "InfosSerieCouranteInchangees"},
};

// A linear search over the few entries. Each new TParametre value needs its own entry in kMembres,
// because a value that is not found gets the first entry, with that entry's table and messages.
const TMembre& membre(TParametre p) {
    for (const TMembre& m : kMembres)
        if (m.p == p) return m;
    return kMembres[0];
}

// The stored form of a flag, "O" or "N". The reads put UPPER() around the column, so that a
// lower-case "o" in the database still compares equal to what this returns.
QString lettre(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// Turns the text of a chosen id into a bound value, with null for "no choice". " 42 " gives 42; an
// empty text, "-1", "null" in any case, and a text that is not an integer such as "abc" all give
// null, without an error.
db::Value idOuNull(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty() || t == QLatin1String("-1") || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return db::Value();
    // toLongLong returns 0 when it fails, so ok has to be tested: without it a bad text would be
    // written as id 0 instead of null.
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    return ok ? db::Value(v) : db::Value();
}

// A parameter's write, its server errors told as the dialog shows them: a duplicate key as the member's
// own message (of a creation or of a modification), a lock conflict as the generic refusal, any other
// error logged with the member's text and refused the same way.
template <class L, class F>
void signalerErreurs(const TMembre& m, bool ajout, const QString& tag, L&& log, F&& ecrire) {
    // The two precise errors are caught ahead of the general DbError, since the first matching
    // handler wins. The first two cases are expected in shared use and are not logged; the last
    // one is, with the server's text added to the member's message.
    try {
        // Whatever runs in here gets its database errors translated, so a caller puts inside the
        // callback the statements whose failure the dialog must be able to show. The exception
        // thrown in their place leaves the caller before its Commit.
        ecrire();
    } catch (const db::DbDuplicateKey&) {
        throw EDBKeyViolation(QString::fromUtf8(ajout ? m.doublonAjout : m.doublonModif));
    } catch (const db::DbConflict&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    } catch (const db::DbError& e) {
        // The log keeps the server's detail, while the user gets the same generic refusal as for a
        // lock conflict.
        log(QString::fromUtf8(ajout ? m.logAjout : m.logModif) + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

// The values a series' row is written with, creation and modification alike.
db::NamedValues valeursSerie(std::int64_t id, const QString& code, const QString& libelle, bool engagement,
                             int nbExemplaires, bool dateLivraison, const QString& signataire1, const QString& signataire2) {
    // The names here must match the markers of both the INSERT of AjouterSerie and the UPDATE of
    // ModifierSerie. The establishment is not among them because the UPDATE has no :E;
    // AjouterSerie adds it itself. The code is trimmed, the label is kept as typed.
    return {{QStringLiteral("ID"), static_cast<long long>(id)},
            {QStringLiteral("C"), code.trimmed()},
            {QStringLiteral("L"), libelle},
            {QStringLiteral("EN"), lettre(engagement)},
            {QStringLiteral("NB"), nbExemplaires},
            {QStringLiteral("DL"), lettre(dateLivraison)},
            {QStringLiteral("S1"), idOuNull(signataire1)},
            {QStringLiteral("S2"), idOuNull(signataire2)}};
}

// The ticked services (reference codes) allowed on the series: its expense services of that code in the
// establishment. A modification keeps the rows already there (INSERT IGNORE).
void autoriserServices(db::Connection& c, std::int64_t id, const QStringList& coches, const QString& etablissement,
                       bool garderExistants) {
    // With IGNORE, a row that already exists is skipped instead of raising a duplicate-key error,
    // which would undo the whole modification. A creation starts from a new id and has no earlier
    // rows to step over.
    const QString insertion = garderExistants ? sql("INSERT IGNORE INTO") : sql("INSERT INTO");
    // Each code is resolved by the SELECT, so one ticked code adds as many rows as there are
    // expense services under it in the establishment, and a code with no such service adds none
    // and raises no error.
    for (const QString& coche : coches)
        db::Run(c,
                insertion + sql(" AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) SELECT :ID, S.SERVICE_ID FROM SERVICES S "
                                "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                "WHERE SR.CODE = :CODE AND SR.ETABLISSEMENT_ID = :E AND UPPER(S.UTILISATION) = 'D'"),
                {{QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("CODE"), coche},
                 {QStringLiteral("E"), etablissement}});
}

// A rate typed with "," or "." as its decimal mark; null when it is not a number.
db::Value taux(const QString& texte) {
    // "5,5" becomes "5.5" before parsing. ControlerTauxTVA makes the same replacement, so a text
    // it accepts is read here as the same number.
    const auto c = Currency::parseDecimal(texte.trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
    return c ? db::Value(*c) : db::Value();
}

}  // namespace

// Finds the member by its page name and sets up the grid's query for it: text, parameter and
// display handlers. The query is left closed, so the caller still has to open it. An unknown page
// returns 0 and leaves the grid and pageParam_ as they were.
int Tdmapprovisionnement::PreparerGrilleParam(const QString& page) {
    for (const TMembre& m : kMembres) {
        if (page.compare(QString::fromLatin1(m.page), Qt::CaseInsensitive) != 0) continue;
        // Remembers which member the grid now shows; InfosParametreCourantInchange refuses to
        // compare when it is asked about another one.
        pageParam_ = m.p;
        // The text is about to be replaced, so the rows of the former page are dropped first.
        tqGrilleVisuParam.Close();
        // For the delivery points this builds "SELECT POINT_LIVRAISON_ID, LIBELLE FROM
        // POINTS_LIVRAISON ORDER BY LIBELLE". The key must stay in first place, because the
        // current row's id is read from column 0.
        QString s = QStringLiteral("SELECT ") + QString::fromLatin1(m.cle) + QStringLiteral(", ") +
                    QString::fromLatin1(m.colonnesGrille) + QStringLiteral(" FROM ") + QString::fromLatin1(m.table);
        if (m.parEtablissement) s += QStringLiteral(" WHERE ETABLISSEMENT_ID = :E");
        s += QStringLiteral(" ORDER BY ") + QString::fromLatin1(m.ordre);
        tqGrilleVisuParam.SetSQL(s);
        // Bound after SetSQL, as the marker belongs to the new text, and under the same condition
        // that put :E into it.
        if (m.parEtablissement) db::Bind(tqGrilleVisuParam, {{QStringLiteral("E"), session_.etablissementId}});
        // Rates and amounts are shown through a formatter, while the field keeps its number, which
        // the later comparison reads with AsCurrency.
        if (m.p == TParametre::TauxTVA)
            tqGrilleVisuParam.SetDisplayHandler(QStringLiteral("TAUX"), &Tdmapprovisionnement::TauxTVATexte);
        if (m.p == TParametre::Operation)
            tqGrilleVisuParam.SetDisplayHandler(QStringLiteral("MONTANT"),
                                                [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
        return m.elargie;
    }
    return 0;
}

// The id of the grid's current row, or -1 when the grid is closed or empty. The modifications, the
// deletion and the fingerprint all take their target from here, so the grid must be showing the
// table of the parameter they are called for.
std::int64_t Tdmapprovisionnement::GetParamCourant() {
    if (!tqGrilleVisuParam.Active() || tqGrilleVisuParam.IsEmpty()) return -1;
    // Column 0 is the key for each member, by the way PreparerGrilleParam builds the SELECT.
    return tqGrilleVisuParam.Fields(0).AsLargeInt();
}

// Puts the grid back on a row by its key, for example the id returned by a creation after the grid
// has been read again. An id that is not in the grid, such as one deleted meanwhile, sends it to
// the first row; a closed grid is left alone.
void Tdmapprovisionnement::PositionnerParam(std::int64_t id) {
    if (!tqGrilleVisuParam.Active()) return;
    if (!tqGrilleVisuParam.Locate(tqGrilleVisuParam.Columns()[0].name, static_cast<long long>(id))) tqGrilleVisuParam.First();
}

QString Tdmapprovisionnement::TauxTVATexte(const db::Field& f) {
    // A missing rate is shown as a blank cell and not as a zero rate, which is a value of its own.
    if (f.IsNull()) return {};
    return f.AsCurrency().toString(2).trimmed();
}

// One write of the family in a transaction of its own: committed under the concurrency test; a
// duplicate, a lock wait or another failure of the server mapped as the family's table says.
std::int64_t Tdmapprovisionnement::ecrireParametre(const QString& texte, db::NamedValues valeurs, TParametre p,
                                                   bool ajout, const QString& tag) {
    // The caller's text must hold an :ID marker, which is bound here: a new id for a creation, the
    // grid's current row for a modification. The list of values is received by copy, so adding the
    // id does not touch the caller's.
    const TMembre& m = membre(p);
    std::int64_t id = -1;
    // Opened before the fingerprint check, so that the check and the write belong to one
    // transaction. An exception on the way leaves before Commit and the guard rolls the write
    // back.
    TransactionGuard transaction(dm_);
    // A creation has no earlier state to compare. For a modification, the row must still be what
    // ChargerEmpreinteParametre read, otherwise the check throws and nothing is written. It stands
    // outside signalerErreurs, so its own refusal reaches the caller unchanged.
    if (!ajout) verifierEmpreinteParametre(QString::fromLatin1(m.table), GetParamCourant());
    signalerErreurs(m, ajout, QStringLiteral("TdmApprovisionnement.") + tag,
                    [this](const QString& message, const QString& ou) { log(message, ou); }, [&] {
        // The new id is drawn inside the callback, so a database error while drawing it is logged
        // and reported like a failed insertion.
        id = ajout ? dm_.GetNewId() : GetParamCourant();
        valeurs.push_back({QStringLiteral("ID"), static_cast<long long>(id)});
        db::Run(connexion(), texte, valeurs);
    });
    transaction.Commit();
    // A creation's caller needs this id to place the grid on the new row; the modifications below
    // ignore it.
    return id;
}

// The text is parsed by taux, which gives null for something that is not a number;
// ControlerTauxTVA is the check that refuses such an entry with a message.
std::int64_t Tdmapprovisionnement::AjouterTauxTVA(const QString& t) {
    return ecrireParametre(sql("INSERT INTO TVA (TVA_ID, TAUX) VALUES (:ID, :TAUX)"), {{QStringLiteral("TAUX"), taux(t)}},
                           TParametre::TauxTVA, true, sql("AjouterTauxTVA"));
}
// Works on the grid's current row, like the other modifications that go through ecrireParametre:
// the VAT page must be displayed and the row's fingerprint loaded beforehand.
void Tdmapprovisionnement::ModifierTauxTVA(const QString& t) {
    ecrireParametre(sql("UPDATE TVA SET TAUX = :TAUX WHERE TVA_ID = :ID"), {{QStringLiteral("TAUX"), taux(t)}},
                    TParametre::TauxTVA, false, sql("ModifierTauxTVA"));
}
std::int64_t Tdmapprovisionnement::AjouterPointLivraison(const QString& l) {
    return ecrireParametre(sql("INSERT INTO POINTS_LIVRAISON (POINT_LIVRAISON_ID, LIBELLE) VALUES (:ID, :L)"),
                           {{QStringLiteral("L"), l}}, TParametre::PointLivraison, true, sql("AjouterPointLivraison"));
}
void Tdmapprovisionnement::ModifierPointLivraison(const QString& l) {
    ecrireParametre(sql("UPDATE POINTS_LIVRAISON SET LIBELLE = :L WHERE POINT_LIVRAISON_ID = :ID"), {{QStringLiteral("L"), l}},
                    TParametre::PointLivraison, false, sql("ModifierPointLivraison"));
}
std::int64_t Tdmapprovisionnement::AjouterMessage(const QString& l) {
    return ecrireParametre(sql("INSERT INTO MESSAGES (MESSAGE_ID, LIBELLE) VALUES (:ID, :L)"), {{QStringLiteral("L"), l}},
                           TParametre::Message, true, sql("AjouterMessage"));
}
void Tdmapprovisionnement::ModifierMessage(const QString& l) {
    ecrireParametre(sql("UPDATE MESSAGES SET LIBELLE = :L WHERE MESSAGE_ID = :ID"), {{QStringLiteral("L"), l}},
                    TParametre::Message, false, sql("ModifierMessage"));
}
std::int64_t Tdmapprovisionnement::AjouterDestinataire(const QString& l) {
    return ecrireParametre(sql("INSERT INTO DESTINATAIRES (DESTINATAIRE_ID, LIBELLE) VALUES (:ID, :L)"),
                           {{QStringLiteral("L"), l}}, TParametre::Destinataire, true, sql("AjouterDestinataire"));
}
void Tdmapprovisionnement::ModifierDestinataire(const QString& l) {
    ecrireParametre(sql("UPDATE DESTINATAIRES SET LIBELLE = :L WHERE DESTINATAIRE_ID = :ID"), {{QStringLiteral("L"), l}},
                    TParametre::Destinataire, false, sql("ModifierDestinataire"));
}
// The code is stored trimmed and in capitals, " ab1 " as "AB1". InfosCodeServiceRecherche
// normalises what it looks for in the same way; changing one without the other would let an
// existing code go unnoticed.
std::int64_t Tdmapprovisionnement::AjouterCodeService(const QString& code, const QString& libelle) {
    return ecrireParametre(sql("INSERT INTO CODES_SERVICES (CODE_SERVICE_ID, CODE_SERVICE, LIBELLE_SERVICE, ETABLISSEMENT_ID) "
                               "VALUES (:ID, :C, :L, :E)"),
                           {{QStringLiteral("C"), code.trimmed().toUpper()},
                            {QStringLiteral("L"), libelle},
                            {QStringLiteral("E"), session_.etablissementId}},
                           TParametre::CodeService, true, sql("AjouterCodeService"));
}
// Applies the same normalisation as the creation. The establishment written at creation is left as
// it is.
void Tdmapprovisionnement::ModifierCodeService(const QString& code, const QString& libelle) {
    ecrireParametre(sql("UPDATE CODES_SERVICES SET CODE_SERVICE = :C, LIBELLE_SERVICE = :L WHERE CODE_SERVICE_ID = :ID"),
                    {{QStringLiteral("C"), code.trimmed().toUpper()}, {QStringLiteral("L"), libelle}},
                    TParametre::CodeService, false, sql("ModifierCodeService"));
}
std::int64_t Tdmapprovisionnement::AjouterSignataire(const QString& nom, const QString& grade) {
    return ecrireParametre(sql("INSERT INTO SIGNATAIRES (SIGNATAIRE_ID, NOM, GRADE) VALUES (:ID, :N, :G)"),
                           {{QStringLiteral("N"), nom}, {QStringLiteral("G"), grade}}, TParametre::Signataire, true,
                           sql("AjouterSignataire"));
}
void Tdmapprovisionnement::ModifierSignataire(const QString& nom, const QString& grade) {
    ecrireParametre(sql("UPDATE SIGNATAIRES SET NOM = :N, GRADE = :G WHERE SIGNATAIRE_ID = :ID"),
                    {{QStringLiteral("N"), nom}, {QStringLiteral("G"), grade}}, TParametre::Signataire, false,
                    sql("ModifierSignataire"));
}
// The number of decimals is checked against the session's settings before anything is written; a
// refusal there comes out as an exception, with no id drawn.
std::int64_t Tdmapprovisionnement::AjouterOperation(const QString& code, const QString& libelle,
                                                    const QString& commentaire, Currency montant) {
    // A value check, no read: made before the parameter's own transaction opens.
    ControlerDecimales(montant, session_, QStringLiteral("Montant"));
    return ecrireParametre(sql("INSERT INTO OPERATIONS_PARTICULIERES (OPERATION_ID, CODE, LIBELLE, COMMENTAIRE, MONTANT, "
                               "ETABLISSEMENT_ID) VALUES (:ID, :C, :L, :CO, :M, :E)"),
                           {{QStringLiteral("C"), code},
                            {QStringLiteral("L"), libelle},
                            {QStringLiteral("CO"), commentaire},
                            {QStringLiteral("M"), montant},
                            {QStringLiteral("E"), session_.etablissementId}},
                           TParametre::Operation, true, sql("AjouterOperation"));
}
void Tdmapprovisionnement::ModifierOperation(const QString& code, const QString& libelle, const QString& commentaire,
                                             Currency montant) {
    // Made ahead of ecrireParametre for the same reason as in AjouterOperation: a refused amount
    // opens no transaction and takes no lock.
    ControlerDecimales(montant, session_, QStringLiteral("Montant"));
    ecrireParametre(sql("UPDATE OPERATIONS_PARTICULIERES SET CODE = :C, LIBELLE = :L, COMMENTAIRE = :CO, MONTANT = :M "
                        "WHERE OPERATION_ID = :ID"),
                    {{QStringLiteral("C"), code},
                     {QStringLiteral("L"), libelle},
                     {QStringLiteral("CO"), commentaire},
                     {QStringLiteral("M"), montant}},
                    TParametre::Operation, false, sql("ModifierOperation"));
}

// Does not go through ecrireParametre because a series is written by several statements, its own
// row and then its allowed services. They share one transaction, so a failure on a service also
// undoes the series.
std::int64_t Tdmapprovisionnement::AjouterSerie(const QString& code, const QString& libelle, bool engagement,
                                                int nbExemplaires, bool dateLivraison, const QString& signataire1,
                                                const QString& signataire2, const QStringList& servicesCoches) {
    const TMembre& m = membre(TParametre::Serie);
    TransactionGuard transaction(dm_);
    // Drawn outside the callback because the id is used twice inside it and returned at the end.
    const std::int64_t id = dm_.GetNewId();
    signalerErreurs(m, true, QStringLiteral("TdmApprovisionnement.AjouterSerie"),
                    [this](const QString& message, const QString& ou) { log(message, ou); }, [&] {
        db::NamedValues v = valeursSerie(id, code, libelle, engagement, nbExemplaires, dateLivraison, signataire1, signataire2);
        // The establishment goes with the INSERT alone; valeursSerie leaves it out for the sake of
        // the UPDATE.
        v.push_back({QStringLiteral("E"), session_.etablissementId});
        db::Run(connexion(),
                sql("INSERT INTO SERIES (SERIE_ID, CODE, LIBELLE, ENGAGEMENT, NB_EXEMPLAIRES, DATE_LIVRAISON, SIGNATAIRE1_ID, "
                    "SIGNATAIRE2_ID, ETABLISSEMENT_ID) VALUES (:ID, :C, :L, :EN, :NB, :DL, :S1, :S2, :E)"),
                v);
        // Comes after the series' row, whose id these rows refer to.
        autoriserServices(connexion(), id, servicesCoches, session_.etablissementId, false);
    });
    transaction.Commit();
    return id;
}

// Updates the grid's current series and replaces the part of its allowed services that the user
// could see. servicesCoches holds reference codes, while caches holds the SERVICE_ID values put
// aside by CocherListBoxServicesSerieCourante; the two lists are not interchangeable.
void Tdmapprovisionnement::ModifierSerie(const QString& code, const QString& libelle, bool engagement, int nbExemplaires,
                                         bool dateLivraison, const QString& signataire1, const QString& signataire2,
                                         const QStringList& servicesCoches, const QStringList& caches) {
    const TMembre& m = membre(TParametre::Serie);
    const std::int64_t id = GetParamCourant();
    TransactionGuard transaction(dm_);
    // Refuses the modification if the series or its list of services has changed since
    // ChargerEmpreinteParametre read them. It must come before the writes below, which would alter
    // the very rows being compared.
    verifierEmpreinteParametre(QString::fromLatin1(m.table), id);
    // The commitment flag of a series with orders waiting stays as it is (the orders were entered
    // under it); the check is made again here, inside the write, whatever the dialog saw.
    const QString avant = db::ScalarString(connexion(),
                                           sql("SELECT UPPER(ENGAGEMENT) FROM SERIES WHERE SERIE_ID = :ID FOR UPDATE"),
                                           {{QStringLiteral("ID"), static_cast<long long>(id)}});
    // The waiting orders are looked up when the flag really changes, and not otherwise: with "O"
    // stored and the box still ticked, the first comparison is false and the search is skipped.
    if (avant != lettre(engagement) && ExisteApprosEnAttente(id))
        throw EDBMAJImpossible(QStringLiteral("Cette série est liée à des approvisionnements en attente. La modification de "
                                              "la case \"Avec Engagement\" n'est donc pas autorisée."));
    signalerErreurs(m, false, QStringLiteral("TdmApprovisionnement.ModifierSerie"),
                    [this](const QString& message, const QString& ou) { log(message, ou); }, [&] {
        db::Run(connexion(),
                sql("UPDATE SERIES SET CODE = :C, LIBELLE = :L, ENGAGEMENT = :EN, NB_EXEMPLAIRES = :NB, DATE_LIVRAISON = :DL, "
                    "SIGNATAIRE1_ID = :S1, SIGNATAIRE2_ID = :S2 WHERE SERIE_ID = :ID"),
                valeursSerie(id, code, libelle, engagement, nbExemplaires, dateLivraison, signataire1, signataire2));
        // The services the user does not see stay allowed; the ones he sees are those ticked.
        QString garder;
        // A separate list for the DELETE, whose text knows :ID and the :K markers but none of the
        // series' columns.
        db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)}};
        QStringList marques;
        // One marker per hidden service: caches {"12", "15"} gives ":K0, :K1" and the clause " AND
        // SERVICE_ID NOT IN (:K0, :K1)". The entries must be numeric ids, because idOuNull turns
        // anything else into null and a NOT IN list holding a null is true for no row, so the
        // DELETE would remove nothing.
        for (int i = 0; i < caches.size(); ++i) {
            marques << QStringLiteral(":K%1").arg(i);
            v.push_back({QStringLiteral("K%1").arg(i), idOuNull(caches[i])});
        }
        // With no hidden service the clause is left out, since "NOT IN ()" is not valid SQL; all
        // the rows of the series are then deleted and rebuilt from the ticks.
        if (!marques.isEmpty()) garder = QStringLiteral(" AND SERVICE_ID NOT IN (") + marques.join(QStringLiteral(", ")) + QStringLiteral(")");
        // Has to run before the insertion, or it would remove the rows just added. For a series
        // allowing 12 (hidden), 20 and 21, with the code of 20 alone still ticked, 20 and 21 go
        // here, then 20 is put back and 12 has not moved.
        db::Run(connexion(), QStringLiteral("DELETE FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = :ID") + garder, v);
        autoriserServices(connexion(), id, servicesCoches, session_.etablissementId, true);
    });
    transaction.Commit();
}

// Deletes the grid's current row for the given member, trying again when another user's lock is in
// the way. The grid itself is not refreshed here, so the deleted row stays displayed until the
// caller reads it again.
void Tdmapprovisionnement::SupprimerParametre(TParametre p) {
    const TMembre& m = membre(p);
    // Read once, before the loop, so that each attempt aims at the same row.
    const std::int64_t id = GetParamCourant();
    const QString tag = QStringLiteral("TdmApprovisisonnement.Supprimer") + QString::fromLatin1(m.objet);
    // A service code still used by orders is refused before any transaction opens. For the other
    // members, a row still referred to is refused by the database itself, through the foreign-key
    // error handled below.
    if (p == TParametre::CodeService && CodeServiceUtiliseAppro(id))
        throw EDBMAJImpossible(QStringLiteral("Vous ne pouvez pas supprimer ce paramètre."));
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        // Declared inside the loop so that each attempt has its own transaction and the guard of
        // the failed one ends before the next begins.
        TransactionGuard transaction(dm_);
        try {
            const db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)}};
            // The rows that point at the series go first, in the same transaction; if the series
            // then cannot be deleted, they come back with the rollback.
            if (p == TParametre::Serie) db::Run(connexion(), sql("DELETE FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = :ID"), v);
            db::Run(connexion(),
                    QStringLiteral("DELETE FROM ") + QString::fromLatin1(m.table) + QStringLiteral(" WHERE ") +
                        QString::fromLatin1(m.cle) + QStringLiteral(" = :ID"),
                    v);
            // Inside the try, unlike in the other writes, so a conflict raised by the commit also
            // leads to another attempt.
            transaction.Commit();
            return;
        } catch (const db::DbConflict&) {
            continue;  // a lock wait: rolled back by the guard, tried again
        } catch (const db::DbForeignKey&) {
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        } catch (const db::DbError& e) {
            log(QString::fromUtf8(m.logSuppr) + QString::fromUtf8(e.what()), tag);
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        }
    }
    // Every attempt waited for another user's lock: the deletion is abandoned and the caller says so.
    log(QString::fromUtf8(m.logSuppr) + QStringLiteral("Suppression impossible : Deadlock"), tag);
    throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
}

// Records the state of the grid's current row, to be compared by verifierEmpreinteParametre when
// the modification is written. To be called when the dialog opens on the row, since changes made
// by others are noticed from this moment on.
void Tdmapprovisionnement::ChargerEmpreinteParametre(TParametre p) {
    const TMembre& m = membre(p);
    // The former fingerprint is dropped first, so that an empty grid or a failed read leaves none
    // behind instead of one that belongs to another row.
    OublierEmpreinteParametre();
    const std::int64_t id = GetParamCourant();
    if (id == -1) return;
    const db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)}};
    // All the columns are read, not just those of the grid, so a change to a column the grid does
    // not show counts too.
    LecturesEnregistrement lectures{{QStringLiteral("SELECT * FROM ") + QString::fromLatin1(m.table) + QStringLiteral(" WHERE ") +
                                         QString::fromLatin1(m.cle) + QStringLiteral(" = :ID"),
                                     v}};
    // The allowed services live in a table of their own, and a change to them leaves the SERIES
    // row untouched; this second read brings them into the fingerprint. The ORDER BY gives the
    // rows in the same order from one read to the next.
    if (p == TParametre::Serie)
        lectures.push_back({sql("SELECT SERIE_ID, SERVICE_ID FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = :ID ORDER BY SERVICE_ID"), v});
    empreinteParam_.Charger(connexion(), std::move(lectures));
    // Table and id are noted after the read has succeeded. If Charger throws, they keep the empty
    // state set by OublierEmpreinteParametre and no later write can match them.
    empreinteParamTable_ = QString::fromLatin1(m.table);
    empreinteParamId_ = id;
}

void Tdmapprovisionnement::ChargerEmpreinteArticle() { ChargerEmpreinteArticle(GetArticleCourant()); }

// Uses the same single slot as the parameters: loading an article's fingerprint forgets that of a
// parameter, and the other way round. One record at a time can therefore be open for modification.
void Tdmapprovisionnement::ChargerEmpreinteArticle(std::int64_t id) {
    OublierEmpreinteParametre();
    if (id == -1) return;
    empreinteParam_.Charger(connexion(), {{sql("SELECT * FROM ARTICLES WHERE ARTICLE_ID = :ID"),
                                           {{QStringLiteral("ID"), static_cast<long long>(id)}}}});
    empreinteParamTable_ = sql("ARTICLES");
    empreinteParamId_ = id;
}

// Clears the three members together. The id -1 matches no row, so a modification attempted after
// this has no fingerprint to present.
void Tdmapprovisionnement::OublierEmpreinteParametre() {
    empreinteParam_.Oublier();
    empreinteParamTable_.clear();
    empreinteParamId_ = -1;
}

void Tdmapprovisionnement::verifierEmpreinteParametre(const QString& table, std::int64_t id) {
    // A parameter the dialog did not load has nothing to compare: refused as a change by another user is.
    if (id != -1)
        EmpreinteEnregistrement::VerifierModification(
            connexion(), id == empreinteParamId_ && table == empreinteParamTable_ ? &empreinteParam_ : nullptr);
}

// Compares the grid's current row with the database: -1 when there is nothing to compare (grid
// closed, empty or showing another member), 0 when unchanged, 1 when a compared column differs, 2
// when the row no longer exists. It takes no lock, so the write still makes its own check.
int Tdmapprovisionnement::InfosParametreCourantInchange(TParametre p) {
    const TMembre& m = membre(p);
    if (!tqGrilleVisuParam.Active() || tqGrilleVisuParam.IsEmpty() || pageParam_ != p) return -1;
    const std::int64_t id = GetParamCourant();
    try {
        // tqInfos is shared with InfosCodeServiceRecherche and InfosArticleCourantInchangees. Each
        // closes it before setting its own text, so a row left open by one of them is lost when
        // another is called.
        tqInfos.Close();
        // The same column list as the grid, aliases included, so that both sides can be read by
        // the same names and hold values computed in the same way.
        tqInfos.SetSQL(QStringLiteral("SELECT ") + QString::fromLatin1(m.cle) + QStringLiteral(", ") +
                       QString::fromLatin1(m.colonnesGrille) + QStringLiteral(" FROM ") + QString::fromLatin1(m.table) +
                       QStringLiteral(" WHERE ") + QString::fromLatin1(m.cle) + QStringLiteral(" = :ID"));
        db::Bind(tqInfos, {{QStringLiteral("ID"), static_cast<long long>(id)}});
        tqInfos.Open();
    } catch (const std::exception&) {
        // The failure is logged under the check's own name, then passed on as it is: the caller
        // must not take an unreadable row for an unchanged one.
        log(QString::fromUtf8(m.logCheck), QStringLiteral("Tdmapprovisionnement.") + QString::fromLatin1(m.controle));
        throw;
    }
    if (tqInfos.IsEmpty()) return 2;
    // For an operation this goes through CODE, LIBELLE and MONTANT, and stops at the first
    // difference.
    for (const QString& c : QString::fromLatin1(m.colonnesCompare).split(QLatin1Char(','))) {
        const db::Field& stocke = tqInfos.FieldByName(c);
        const db::Field& liste = tqGrilleVisuParam.FieldByName(c);
        // Amounts and rates are compared as numbers, so a mere difference of notation between 5.5
        // and 5.50 does not count as a change.
        if (c == QLatin1String("MONTANT") || c == QLatin1String("TAUX")) {
            // The other columns are compared as text with the spaces at both ends removed, so
            // padding alone is not taken for another user's modification.
            if (stocke.AsCurrency() != liste.AsCurrency()) return 1;
        } else if (stocke.AsString().trimmed() != liste.AsString().trimmed()) {
            return 1;
        }
    }
    return 0;
}

// Reads the flag from the database and not from the grid, so it works for any series id and
// reflects its present state.
bool Tdmapprovisionnement::SerieAvecEngagement(std::int64_t serieId) {
    try {
        return db::ScalarString(connexion(), sql("SELECT UPPER(ENGAGEMENT) FROM SERIES WHERE SERIE_ID = :S"),
                                {{QStringLiteral("S"), static_cast<long long>(serieId)}}) == QLatin1String("O");
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur à la lecture du type \"Engagement\" d'une série."),
            QStringLiteral("Tdmapprovisionnement.SerieAvecEngagement"));
        throw;
    }
}

// The expense services the user may tick, one line per reference code. Two conditions narrow the
// list, a budget line in IMPUTATIONS and the user's restriction if there is one; a service already
// allowed on a series can fail either of them and so be missing here.
TLignesComboAppro Tdmapprovisionnement::RemplirListBoxServices() {
    // DISTINCT merges the services that share a reference. SERVICE_REFERENCE_ID is selected as
    // well because the query sorts on it, and MySQL can refuse a DISTINCT query ordered by a
    // column outside its SELECT list.
    QString s = sql("SELECT DISTINCT SR.CODE, CONCAT(SR.CODE, ' - ', SR.LIBELLE), SR.SERVICE_REFERENCE_ID FROM SERVICES S "
                    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                    "WHERE SR.ETABLISSEMENT_ID = :E AND UPPER(S.UTILISATION) = 'D' "
                    "AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.SERVICE_ID = S.SERVICE_ID)");
    db::NamedValues v{{QStringLiteral("E"), session_.etablissementId}};
    // 0 means no restriction. The condition and its parameter are added together, since :RS is in
    // the text in this case alone.
    if (restrictionService_ != 0) {
        s += sql(" AND S.SERVICE_ID IN (SELECT SERVICE_ID FROM SERVICE_RESTRICTION WHERE RESTRICTION_SERVICE_ID = :RS)");
        v.push_back({QStringLiteral("RS"), restrictionService_});
    }
    // Added last because the optional condition above must still fall within the WHERE clause.
    s += sql(" ORDER BY SR.SERVICE_REFERENCE_ID");
    return combo(s, sql("PILVO : Impossible de remplir la ListBox des services"),
                 sql("Tdmapprovisionnement.RemplirListBoxServices"), v);
}

// Sorts the services allowed on the current series into two groups: the codes of those in the
// displayed list, returned to be ticked, and the ids of the others, added to caches. The caller
// passes an empty caches, as it is not cleared here, and hands it on to ModifierSerie.
QStringList Tdmapprovisionnement::CocherListBoxServicesSerieCourante(const TLignesComboAppro& visibles,
                                                                     QStringList& caches) {
    QStringList coches;
    try {
        // Leaves out the IMPUTATIONS and restriction conditions of RemplirListBoxServices on
        // purpose of the sorting below: the services those conditions hide must be found here to
        // be kept.
        auto q = db::OpenStatement(connexion(),
                                   sql("SELECT S.SERVICE_ID, SR.CODE FROM AUTORISE_LES_SERVICES ALS JOIN SERVICES S ON "
                                       "S.SERVICE_ID = ALS.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                       "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE ALS.SERIE_ID = :S AND "
                                       "SR.ETABLISSEMENT_ID = :E AND UPPER(S.UTILISATION) = 'D'"),
                                   {{QStringLiteral("S"), static_cast<long long>(GetParamCourant())},
                                    {QStringLiteral("E"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            const QString code = q->Fields(1).AsString();
            bool vu = false;
            for (const TLigneComboAppro& l : visibles)
                if (l.id == code) vu = true;
            // With A and B displayed and the series allowing service 12 of code A and service 30
            // of code C, coches receives "A" and caches "30". The ticks are kept as codes because
            // autoriserServices looks services up by code; the hidden ones as ids because the
            // DELETE of ModifierSerie filters on SERVICE_ID.
            if (vu)
                coches << code;
            else
                caches << q->Fields(0).AsString();
        }
    } catch (const std::exception&) {
        log(sql("PILVO : Impossible de cocher les services de la série dans la ListBox des services"),
            sql("Tdmapprovisionnement.CocherListBoxServicesSerieCourante"));
    }
    return coches;
}

// Tells whether a service code is already taken: 0 when found, 2 when not, the values
// InfosParametreCourantInchange uses for a row present and a row gone. The code is trimmed and
// capitalised as it is when stored.
int Tdmapprovisionnement::InfosCodeServiceRecherche(const QString& code) {
    try {
        tqInfos.Close();
        tqInfos.SetSQL(sql("SELECT CODE_SERVICE_ID, CODE_SERVICE, LIBELLE_SERVICE FROM CODES_SERVICES WHERE CODE_SERVICE = :C"));
        db::Bind(tqInfos, {{QStringLiteral("C"), code.trimmed().toUpper()}});
        tqInfos.Open();
        // The query stays open, so the row found can still be read from tqInfos until the next
        // check closes it.
        return tqInfos.IsEmpty() ? 2 : 0;
    } catch (const std::exception&) {
        log(sql("Pilvo : Erreur à la lecture des infos d'un code service"), sql("Tdmapprovisionnement.InfosCodeServiceRecherche"));
        throw;
    }
}

int Tdmapprovisionnement::NbExemplairesFacture() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              sql("SELECT NB_FACTURES FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                              {{QStringLiteral("E"), session_.etablissementId}}));
}

QString Tdmapprovisionnement::PatronymeEtablissement() {
    return db::ScalarString(connexion(), sql("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                            {{QStringLiteral("E"), session_.etablissementId}});
}

// Changes a setting of the whole establishment, the one NbExemplairesFacture reads. No fingerprint
// is compared, so of two users changing it the last one prevails.
void Tdmapprovisionnement::MAJnbExemplairesFacture(int nombre) {
    TransactionGuard transaction(dm_);
    try {
        db::Run(connexion(), sql("UPDATE ETABLISSEMENTS SET NB_FACTURES = :N WHERE ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("N"), nombre}, {QStringLiteral("E"), session_.etablissementId}});
    } catch (const db::DbConflict&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la modification du nombre d'exemplaires de facture : ") + QString::fromUtf8(e.what()),
            sql("TdmApprovisionnement.MAJnbExemplairesFacture"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    transaction.Commit();
}

// Gathers the parameters for printing as lists of texts, one list per table. The rows carry no
// column names, so the order of the columns in each SELECT is what the reader of
// TEditionParametres depends on.
TEditionParametres Tdmapprovisionnement::OuvrirEditionsParametres() {
    // Runs one query and copies its rows as text, each column in its SELECT position; a query with
    // no row gives an empty list. The parameter list defaults to empty for the tables that are not
    // split by establishment.
    auto lire = [&](const QString& s, db::NamedValues v = {}) {
        std::vector<QStringList> rows;
        auto q = db::OpenStatement(connexion(), s, v);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList r;
            for (int i = 0; i < q->FieldCount(); ++i) r << q->Fields(i).AsString();
            rows.push_back(r);
        }
        return rows;
    };
    const db::NamedValues e{{QStringLiteral("E"), session_.etablissementId}};
    TEditionParametres p;
    p.pointsLivraison = lire(sql("SELECT LIBELLE FROM POINTS_LIVRAISON ORDER BY LIBELLE"));
    p.messages = lire(sql("SELECT LIBELLE FROM MESSAGES ORDER BY LIBELLE"));
    p.signataires = lire(sql("SELECT NOM, GRADE FROM SIGNATAIRES ORDER BY NOM"));
    p.destinataires = lire(sql("SELECT LIBELLE FROM DESTINATAIRES ORDER BY LIBELLE"));
    p.tauxTVA = lire(sql("SELECT TAUX FROM TVA ORDER BY TAUX"));
    p.operations = lire(sql("SELECT CODE, LIBELLE, MONTANT, COMMENTAIRE FROM OPERATIONS_PARTICULIERES WHERE "
                            "ETABLISSEMENT_ID = :E ORDER BY CODE"),
                        e);
    // The left joins keep a series that lacks a second signatory, or a first one; an inner join
    // would drop it from the print. SIGNATAIRES is joined twice because each of the two ids points
    // at its own row.
    p.series = lire(sql("SELECT S.CODE, S.LIBELLE, S1.NOM AS NomSign1, S2.NOM AS NomSign2, S.NB_EXEMPLAIRES, "
                        "UPPER(S.ENGAGEMENT), UPPER(S.DATE_LIVRAISON) FROM SERIES S LEFT JOIN SIGNATAIRES S1 ON "
                        "S1.SIGNATAIRE_ID = S.SIGNATAIRE1_ID LEFT JOIN SIGNATAIRES S2 ON S2.SIGNATAIRE_ID = S.SIGNATAIRE2_ID "
                        "WHERE S.ETABLISSEMENT_ID = :E ORDER BY S.CODE"),
                    e);
    p.codesService = lire(sql("SELECT CODE_SERVICE, LIBELLE_SERVICE FROM CODES_SERVICES ORDER BY CODE_SERVICE"));
    return p;
}

// Gives the same eight lists as OuvrirEditionsParametres, but as one open query whose rows are
// told apart by SECTION, from 1 for the delivery points to 8 for the service codes. The caller
// owns the query and reads it row by row.
std::unique_ptr<db::Query> Tdmapprovisionnement::LireEditionParametres() {
    // Each branch must give the same eight columns, padded with '', and the names come from the
    // first. ORDRE is text, so rates are zero-filled: 5.5 becomes "0000005.50" and 20 becomes
    // "0000020.00", which sort as numbers would, whereas "20" comes before "5.5" as text. COLLATE
    // gives computed texts the same collation across the union. CONCAT_WS skips a null signatory,
    // leaving no blank line.
    return db::OpenStatement(
        connexion(),
        sql("SELECT * FROM ("
            "SELECT 1 AS SECTION, LIBELLE AS ORDRE, '' AS C1, LIBELLE AS C2, '' AS C3, '' AS C4, '' AS C5, '' AS C6 FROM POINTS_LIVRAISON "
            "UNION ALL SELECT 2, LIBELLE, '', LIBELLE, '', '', '', '' FROM MESSAGES "
            "UNION ALL SELECT 3, NOM, '', NOM, COALESCE(GRADE, ''), '', '', '' FROM SIGNATAIRES "
            "UNION ALL SELECT 4, LIBELLE, '', LIBELLE, '', '', '', '' FROM DESTINATAIRES "
            "UNION ALL SELECT 5, LPAD(FORMAT(TAUX, 2, 'en_US'), 10, '0') COLLATE utf8mb4_unicode_ci, '', CAST(TAUX AS CHAR) COLLATE utf8mb4_unicode_ci, '', '', '', '' FROM TVA "
            "UNION ALL SELECT 6, CODE, CODE, LIBELLE, CAST(MONTANT AS CHAR) COLLATE utf8mb4_unicode_ci, COALESCE(COMMENTAIRE, '') COLLATE utf8mb4_unicode_ci, '', '' "
            "FROM OPERATIONS_PARTICULIERES WHERE ETABLISSEMENT_ID = :E "
            "UNION ALL SELECT 7, S.CODE, S.CODE, S.LIBELLE, CONCAT_WS('\n', S1.NOM, S2.NOM), CAST(S.NB_EXEMPLAIRES AS CHAR), "
            "UPPER(S.ENGAGEMENT), UPPER(S.DATE_LIVRAISON) FROM SERIES S LEFT JOIN SIGNATAIRES S1 ON S1.SIGNATAIRE_ID = "
            "S.SIGNATAIRE1_ID LEFT JOIN SIGNATAIRES S2 ON S2.SIGNATAIRE_ID = S.SIGNATAIRE2_ID WHERE S.ETABLISSEMENT_ID = :E "
            "UNION ALL SELECT 8, CODE_SERVICE, CODE_SERVICE, LIBELLE_SERVICE, '', '', '', '' FROM CODES_SERVICES"
            ") X ORDER BY SECTION, ORDRE"),
        {{QStringLiteral("E"), session_.etablissementId}});
}

// ---- the catalogue ----

void Tdmapprovisionnement::PreparerGrilleArticles() {
    // Prepares the catalogue's query without opening it. The text has no ORDER BY: the columns
    // LIBELLE and ARTICLE_ID are passed beside it, the id telling apart articles of the same
    // label. The left join keeps the articles that have no VAT rate.
    tqGrilleVisuArticles.Close();
    tqGrilleVisuArticles.SetSQL(sql("SELECT A.ARTICLE_ID, A.TVA_ID, A.LIBELLE, A.REFERENCE, A.UNITE, A.PRIX_UNITAIRE, "
                                    "T.TAUX FROM ARTICLES A LEFT JOIN TVA T ON T.TVA_ID = A.TVA_ID"),
                                {{QStringLiteral("LIBELLE")}, {QStringLiteral("ARTICLE_ID")}});
    tqGrilleVisuArticles.SetDisplayHandler(QStringLiteral("TAUX"), &Tdmapprovisionnement::TauxTVATexte);
    tqGrilleVisuArticles.SetDisplayHandler(QStringLiteral("PRIX_UNITAIRE"),
                                           [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
}

// The id of the catalogue's current article, or -1 when the list is closed or empty. It is read by
// name, so it does not depend on the order of the columns as GetParamCourant does.
std::int64_t Tdmapprovisionnement::GetArticleCourant() {
    if (!tqGrilleVisuArticles.Active() || tqGrilleVisuArticles.IsEmpty()) return -1;
    return tqGrilleVisuArticles.FieldByName(QStringLiteral("ARTICLE_ID")).AsLargeInt();
}

// Moves the catalogue to an article, or to its first row when the id is not found; -1, the "no
// article" answer of the other methods, therefore also leads to the first row.
void Tdmapprovisionnement::PositionnerArticle(std::int64_t id) {
    if (!tqGrilleVisuArticles.Active()) return;
    if (!tqGrilleVisuArticles.LocateRow(QStringLiteral("ARTICLE_ID"), static_cast<long long>(id)))
        tqGrilleVisuArticles.First();
}

std::int64_t Tdmapprovisionnement::AjouterArticle(const QString& libelle, const QString& reference, const QString& unite,
                                                  Currency prix, const QString& tvaId) {
    TransactionGuard transaction(dm_);
    // Throws before an id is drawn or a row written when the price has more decimals than the
    // session allows.
    ControlerDecimales(prix, session_, QStringLiteral("Prix Unitaire"));
    const std::int64_t id = dm_.GetNewId();
    // The same translation of errors as signalerErreurs, written out because articles have no
    // entry in kMembres to supply the messages.
    try {
        db::Run(connexion(),
                sql("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) "
                    "VALUES (:ID, :T, :L, :R, :U, :P)"),
                {{QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("T"), idOuNull(tvaId)},
                 {QStringLiteral("L"), libelle},
                 {QStringLiteral("R"), reference},
                 {QStringLiteral("U"), unite},
                 {QStringLiteral("P"), prix}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBKeyViolation(QStringLiteral("Article dupliqué"));
    } catch (const db::DbConflict&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la création d'un article : ") + QString::fromUtf8(e.what()),
            sql("TdmApprovisionnement.AjouterArticle"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    transaction.Commit();
    // Set once the commit has succeeded: after a failure, articleCourant still designates the
    // article that was current before.
    articleCourant = id;
    return id;
}

// Updates the article whose fingerprint was loaded by ChargerEmpreinteArticle; for another id the
// check refuses the write. tauxToujours settles what an absent rate means, either "erase it" or
// "leave it alone".
void Tdmapprovisionnement::ModifierArticle(std::int64_t id, const QString& libelle, const QString& reference,
                                           const QString& unite, Currency prix, const QString& tvaId, bool tauxToujours) {
    // With tvaId "-1" and tauxToujours false, TVA_ID stays out of the UPDATE and the article keeps
    // its rate; with tauxToujours true, it is set to null. A real id is written in both cases.
    const bool ecrireTaux = tauxToujours || !idOuNull(tvaId).isNull();
    TransactionGuard transaction(dm_);
    ControlerDecimales(prix, session_, QStringLiteral("Prix Unitaire"));
    verifierEmpreinteParametre(sql("ARTICLES"), id);
    try {
        db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)},
                          {QStringLiteral("L"), libelle},
                          {QStringLiteral("R"), reference},
                          {QStringLiteral("U"), unite},
                          {QStringLiteral("P"), prix}};
        // Added under the same condition as ", TVA_ID = :T" in the text, so the markers and the
        // bound values stay in step.
        if (ecrireTaux) v.push_back({QStringLiteral("T"), idOuNull(tvaId)});
        db::Run(connexion(),
                QStringLiteral("UPDATE ARTICLES SET LIBELLE = :L, REFERENCE = :R, UNITE = :U, PRIX_UNITAIRE = :P") +
                    (ecrireTaux ? QStringLiteral(", TVA_ID = :T") : QString()) + QStringLiteral(" WHERE ARTICLE_ID = :ID"),
                v);
    } catch (const db::DbDuplicateKey&) {
        throw EDBKeyViolation(QStringLiteral("Article dupliqué"));
    } catch (const db::DbConflict&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la maj d'un article : ") + QString::fromUtf8(e.what()),
            sql("TdmApprovisionnement.ModifierArticle"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    transaction.Commit();
    articleCourant = id;
}

// Deletes the catalogue's current article unless an order line uses it, then moves the displayed
// list to a neighbour, the list itself not being read again.
void Tdmapprovisionnement::SupprimerArticle() {
    const std::int64_t id = GetArticleCourant();
    TransactionGuard transaction(dm_);
    bool enUsage = false;
    try {
        // The article's row is locked first, so no order line can take it until this deletion ends;
        // the lines are then read as committed. An article still on an order line, ordinary or
        // received, is kept: deleting it would silently cut those lines from the catalogue.
        const db::NamedValues p{{QStringLiteral("ID"), static_cast<long long>(id)}};
        // Run for its lock and not for its answer, which is ignored.
        db::Exists(connexion(), sql("SELECT 1 FROM ARTICLES WHERE ARTICLE_ID = :ID FOR UPDATE"), p);
        // The second table is not read once the first has shown a use. LOCK IN SHARE MODE makes
        // this a locking read, which sees the latest committed lines and not the transaction's
        // earlier snapshot.
        for (const char* table : {"APPROVISIONNEMENTS_ARTICLES", "APPROV_ART_RECEPT"})
            enUsage = enUsage || db::Exists(connexion(),
                                            QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(table) +
                                                QStringLiteral(" WHERE ARTICLE_ID = :ID LIMIT 1 LOCK IN SHARE MODE"),
                                            p);
        if (!enUsage) db::Run(connexion(), sql("DELETE FROM ARTICLES WHERE ARTICLE_ID = :ID"), p);
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la suppression d'un article - ") + QString::fromUtf8(e.what()),
            sql("TdmApprovisisonnement.SupprimerArticle"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    // Thrown after the try, as it is a normal refusal and not a database error to log. It leaves
    // before Commit, so the guard ends the transaction and releases the article's lock.
    if (enUsage) throw EDBMAJImpossible(QStringLiteral("Article utilisé par un approvisionnement"));
    transaction.Commit();
    // The catalogue shows next the row after the deleted one, or the one before at the end.
    const int rang = tqGrilleVisuArticles.RecNo();
    // The list is loaded in batches, so the last loaded row is not necessarily the last article.
    // On that row, more rows are fetched before deciding that nothing follows.
    if (rang == tqGrilleVisuArticles.RecordCount() && tqGrilleVisuArticles.CanFetchMore()) tqGrilleVisuArticles.FetchMore();
    // The deleted row is still in the loaded list, hence the + 1. With 5 rows, rank 3 moves to 4
    // and rank 5 moves back to 4; with a single row neither branch applies.
    if (rang < tqGrilleVisuArticles.RecordCount())
        tqGrilleVisuArticles.SetRecNo(rang + 1);
    else if (rang > 1)
        tqGrilleVisuArticles.SetRecNo(rang - 1);
    // The condition covers the two branches above: if the list moved, the new row's article is
    // current. If it did not, the list holds nothing but the deleted article, and -1 avoids
    // keeping its id.
    articleCourant = rang < tqGrilleVisuArticles.RecordCount() || rang > 1 ? GetArticleCourant() : -1;
}

// The catalogue's counterpart of InfosParametreCourantInchange, with the same answers: -1 nothing
// to compare, 0 unchanged, 1 changed, 2 deleted.
int Tdmapprovisionnement::InfosArticleCourantInchangees() {
    if (!tqGrilleVisuArticles.Active() || tqGrilleVisuArticles.IsEmpty()) return -1;
    db::Query& q = tqInfos;
    try {
        q.Close();
        q.SetSQL(sql("SELECT A.ARTICLE_ID, A.TVA_ID, A.LIBELLE, A.REFERENCE, A.UNITE, A.PRIX_UNITAIRE, T.TAUX FROM ARTICLES A "
                     "LEFT JOIN TVA T ON T.TVA_ID = A.TVA_ID WHERE A.ARTICLE_ID = :ID"));
        db::Bind(q, {{QStringLiteral("ID"), static_cast<long long>(GetArticleCourant())}});
        q.Open();
    } catch (const std::exception&) {
        log(sql("Pilvo : Erreur à la lecture des infos d'un article"), sql("TdmApprovisionnement.InfosArticleCourantInchangees"));
        throw;
    }
    if (q.IsEmpty()) return 2;
    // The article's own columns are compared. TAUX is left out: it belongs to the TVA table, and a
    // new value for a rate is not a modification of the article, whereas the choice of another
    // rate shows in TVA_ID.
    for (const char* c : {"TVA_ID", "LIBELLE", "REFERENCE", "UNITE", "PRIX_UNITAIRE"})
        if (q.FieldByName(QString::fromLatin1(c)).AsString().trimmed() !=
            tqGrilleVisuArticles.FieldByName(QString::fromLatin1(c)).AsString().trimmed())
            return 1;
    return 0;
}

// Looks for lines in the table named by tArticles_, without a lock. The answer can be out of date
// a moment later and covers that one table, so SupprimerArticle makes its own search in both line
// tables while holding the article's row.
bool Tdmapprovisionnement::ArticleADesApprovisionnements(std::int64_t articleId) {
    try {
        return db::Exists(connexion(),
                          QStringLiteral("SELECT 1 FROM ") + tArticles_ + QStringLiteral(" WHERE ARTICLE_ID = :A LIMIT 1"),
                          {{QStringLiteral("A"), static_cast<long long>(articleId)}});
    } catch (const std::exception& e) {
        log(QStringLiteral("PILVO : Erreur à la recherche des articles - ") + QString::fromUtf8(e.what()),
            sql("TdmApprovisionnment.ArticleADesApprovisionnements"));
        throw;
    }
}

// Supports a search as the user types: the first article whose label begins with the text, by
// label and then by id. It returns -1 when there is none.
std::int64_t Tdmapprovisionnement::PremierArticleCommencantPar(const QString& texte) {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT ARTICLE_ID FROM ARTICLES WHERE ") +
                                 db::LikeCondition(QStringLiteral("LIBELLE"), QStringLiteral("T")) +
                                 QStringLiteral(" ORDER BY LIBELLE, ARTICLE_ID LIMIT 1"),
                             {{QStringLiteral("T"), db::LikePattern(texte, db::LikeMatch::StartsWith)}}, -1);
}

// ---- the dialogs' checks ----

QString ControlerLibelle(const QString& libelle) {
    return libelle.trimmed().isEmpty() ? QStringLiteral("La saisie du libellé est obligatoire.") : QString();
}

QString ControlerSignataire(const QString& nom) {
    return nom.trimmed().isEmpty() ? QStringLiteral("La saisie du nom est obligatoire.") : QString();
}

// The rules are tried in order and the first one broken gives the message. codeExiste comes from
// the caller, so it is up to him not to count the code of the very row being modified.
QString ControlerCodeService(const QString& code, const QString& libelle, bool codeExiste) {
    if (code.trimmed().isEmpty()) return QStringLiteral("La saisie du code est obligatoire.");
    if (libelle.trimmed().isEmpty()) return QStringLiteral("La saisie du libellé est obligatoire.");
    if (codeExiste) return QStringLiteral("Ce code est déjà existant, veuillez modifier votre saisie.");
    return {};
}

QString ControlerTauxTVA(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return QStringLiteral("La saisie du taux est obligatoire.");
    // Works on a copy, because replace changes the string it is called on and t is const.
    const auto c = Currency::parseDecimal(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
    // "5,5" passes; "abc" fails to parse, "-1" is below zero, and "5,555" differs from its value
    // rounded to two decimals, so all three are refused. The parse result is tested first, as the
    // other conditions read through it.
    if (!c || *c < Currency() || *c > Currency::fromUnits(100) || c->rounded(2) != *c)
        return QStringLiteral("Le taux doit être inférieur à 100.");
    return {};
}

QString ControlerOperation(const QString& code, const QString& libelle, Currency montant) {
    if (code.trimmed().isEmpty()) return QStringLiteral("La saisie du code est obligatoire.");
    if (libelle.trimmed().isEmpty()) return QStringLiteral("La saisie du libellé est obligatoire.");
    // Zero is refused along with the negative amounts.
    if (montant <= Currency()) return QStringLiteral("Le montant de l'opération doit être strictement positif.");
    return {};
}

// signataire1 and signataire2 are positions or ids for which a negative value means that none is
// chosen. The last three parameters matter for a modification: engagementCharge is the flag as the
// dialog loaded it, to be compared with the one now ticked.
QString ControlerSerie(const QString& code, const QString& libelle, int signataire1, int signataire2, bool engagement,
                       int servicesCoches, bool modification, bool engagementCharge, bool enAttente) {
    if (code.trimmed().isEmpty()) return QStringLiteral("La saisie du code est obligatoire.");
    if (libelle.trimmed().isEmpty()) return QStringLiteral("La saisie du libellé est obligatoire.");
    if (signataire1 < 0) return QStringLiteral("Vous devez sélectionner une valeur pour le champ \"Signataire 1\".");
    // The second signatory is optional: (2, -1) passes and (2, 2) is refused. Testing the sign
    // first keeps "none chosen" out of the comparison.
    if (signataire2 >= 0 && signataire2 == signataire1)
        return QStringLiteral("Vous devez sélectionner 2 signataires différents.");
    if (engagement && servicesCoches == 0)
        return QStringLiteral("Dans le cas d'une série \"Avec Engagement\", vous devez autoriser au moins un service.");
    // Warns the user before the write. ModifierSerie makes the same test again under a lock,
    // because an order may be entered between this check and the update.
    if (modification && enAttente && engagement != engagementCharge)
        return QStringLiteral("Cette série est liée à des approvisionnements en attente. La modification de la case \"Avec "
                              "Engagement\" n'est donc pas autorisée.");
    return {};
}

QString ControlerArticle(const QString& libelle, const QString& reference, Currency prix, std::optional<Currency> tauxChoisi) {
    if (libelle.trimmed().isEmpty()) return QStringLiteral("La saisie du libellé de l'article est obligatoire.");
    if (reference.trimmed().isEmpty()) return QStringLiteral("La saisie de la référence de l'article est obligatoire.");
    // A price of zero is accepted, unlike the amount of an operation, which must be above zero.
    if (prix < Currency()) return QStringLiteral("Le prix unitaire de l'article ne peut pas être négatif.");
    // An article without a rate is allowed: with no value in tauxChoisi the test is skipped.
    if (tauxChoisi && *tauxChoisi > Currency::fromUnits(100)) return QStringLiteral("Le taux(%) de TVA doit être inférieur à 100. ");
    return {};
}

}  // namespace qor::pilvo::supply_orders
