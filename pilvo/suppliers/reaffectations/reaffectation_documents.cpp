/*
 * Builds, numbers and prints the reaffectation documents, and opens the lists that stand beside
 * them on screen. Each printed document comes from one UNION query with an old-side half (D) and a
 * new-side half (R), whose rows are then paired into lines held in document_ and handed to the
 * report. Two routes lead there: Editer, which keeps a transaction open around the preview and
 * commits only after printing, and ImprimerEnAttente, which reads first and previews afterwards.
 * The SQL text, its default order and the row pairing depend on one another through column
 * positions, so they have to change together.
 */
#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"

#include <QDate>

#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::pilvo::reaffectations {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives the bound value
// one type everywhere.
long long cle(std::int64_t id) { return static_cast<long long>(id); }

// The common columns and joins of both halves of the document query; `cote` is the assignment that
// gave to the reaffectation (D) or received it (R).
QString selectDocument(QChar type) {
    // The two halves are joined by a UNION, so they must yield the same number of columns in the
    // same order. The half that lacks a side still outputs that side's five columns, as blanks and
    // a zero.
    const bool d = type == QLatin1Char('D');
    // %1 becomes the side's letter in each alias, so arg("D") gives codeD, libelD, marcheD, EPCPD
    // and montantD.
    const QString marche = QStringLiteral("IFNULL(RM.CODE, ' ') AS code%1, IFNULL(PA.LIBELLE_ABREGE, ' ') AS libel%1, "
                                          "IFNULL(LA.MARCHE, ' ') AS marche%1, IFNULL(LSM.EPCP, ' ') AS EPCP%1, "
                                          "CAST(IFNULL(LSM.MONTANT, 0) AS DECIMAL(18,3)) AS montant%1");
    // The zero amount is cast to the same DECIMAL(18,3) as the real one, which keeps the type of
    // the amount columns equal in both halves.
    const QString vide = QStringLiteral("' ' AS code%1, ' ' AS libel%1, ' ' AS marche%1, ' ' AS EPCP%1, "
                                        "CAST(0 AS DECIMAL(18,3)) AS montant%1");
    // These ten common columns come first, which puts the old side at positions 11 to 15 and the
    // new side at 16 to 20. The default ORDER BY and RemplirLignesDocument use those positions as
    // numbers, so a column added or moved here shifts them all.
    QString s = QStringLiteral("SELECT '") + type +
                QStringLiteral("' AS type, R.REAFFECTATION_ID AS reaffectation_ID, R.NUMERO AS Numero, "
                               "B.NUMERO AS NumeroBordereau, M.NUMERO AS NumeroMandat, B.DATE_MANDATEMENT AS date_mandatement, "
                               "SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, L.NUMERO AS NumeroLiquidation, "
                               "F.RAISON_SOCIALE AS raison_sociale, ");
    s += (d ? marche : vide).arg(QStringLiteral("D")) + QStringLiteral(", ") + (d ? vide : marche).arg(QStringLiteral("R"));
    // The type decides which link of the assignment is followed. The supplier and market tables
    // are joined with LEFT JOIN so that a liquidation without them still gives a row; the inner
    // joins drop a reaffectation that has no liquidation, mandate or imputation behind it.
    s += QStringLiteral(" FROM REAFFECTATIONS R JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.") +
         (d ? QStringLiteral("DONNE_A_REAFFECTATION_ID") : QStringLiteral("RECOIT_DE_REAFFECTATION_ID")) +
         QStringLiteral(" = R.REAFFECTATION_ID "
                        "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID "
                        "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                        "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                        "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                        "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                        "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                        "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                        "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                        "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                        "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                        "LEFT JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
                        "LEFT JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                        "LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
                        "LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID ");
    return s;
}

// The list of one node: pending or validated at one date-time, one row per reaffectation, service
// and account.
QString selectListe(bool valide) {
    // The list follows only the receiving link (RECOIT_DE_REAFFECTATION_ID), and MONTANT adds up
    // the imputations inside each group. The :DATE marker exists only in the validated form, so
    // the caller must bind it in that case alone.
    return QStringLiteral(
               "SELECT R.NUMERO, B.NUMERO AS NumeroBordereau, M.NUMERO AS NumeroMandat, B.DATE_MANDATEMENT, "
               "CONCAT_WS(' - ', SR.CODE, CR.NUMERO) AS IMPUTATION, CR.NUMERO AS COMPTE, L.NUMERO AS NumeroLiquidation, "
               "SUM(LI.MONTANT) AS MONTANT, R.REAFFECTATION_ID "
               "FROM REAFFECTATIONS R "
               "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.RECOIT_DE_REAFFECTATION_ID = R.REAFFECTATION_ID "
               "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID "
               "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
               "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
               "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
               "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
               "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
               "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
               "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
               "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
               "WHERE R.ETABLISSEMENT_ID = :Etablissement_ID AND LI.REIMPUTATION_ID IS NULL "
               "AND (LI.MANDAT_EXTOURNE_ID IS NULL OR LI.DEPASSEMENT = 'O') AND ") +
           (valide ? QStringLiteral("R.DATE_VALIDATION = :DATE ") : QStringLiteral("R.DATE_VALIDATION IS NULL ")) +
           QStringLiteral("GROUP BY R.REAFFECTATION_ID, R.NUMERO, B.NUMERO, M.NUMERO, B.DATE_MANDATEMENT, SR.CODE, "
                          "CR.NUMERO, L.NUMERO ORDER BY R.NUMERO, R.REAFFECTATION_ID, SR.CODE, CR.NUMERO");
}

// A null number becomes "0", so a pending reaffectation without a number prints as 0 rather than
// as empty text.
QString entier(db::Field& f) { return f.IsNull() ? QStringLiteral("0") : QString::number(f.AsLargeInt()); }

// Reads the whole open dataset to add up MONTANT, then goes back to the first row so that the grid
// does not open on its end.
Currency total(db::Query& q) {
    Currency somme;
    for (q.First(); !q.Eof(); q.Next()) somme = somme + q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
    q.First();
    return somme;
}

}  // namespace

QString LibelleEPCP(const QString& epcp) {
    if (epcp == QLatin1String("O")) return QStringLiteral("EPA");
    if (epcp == QLatin1String("N")) return QStringLiteral("non EPA");
    return QStringLiteral(" ");
}

QString TLignesDocReaff::GetFieldValue(const QString& nom) const {
    // A new object has courant at -1, so each name gives empty text until a row is chosen.
    if (courant < 0 || courant >= Count()) return QString();
    const TLigneDocReaff& l = lignes[static_cast<std::size_t>(courant)];
    // Names are compared in upper case, so "codeD" and "CODED" read the same field. A column that
    // Source lists must also be handled below, otherwise it comes out empty without any error.
    const QString n = nom.toUpper();
    if (n == QLatin1String("REAFFECTATION")) return l.numero;
    if (n == QLatin1String("LIQUIDATION")) return l.liquidation;
    if (n == QLatin1String("REAFFECTATIONID")) return l.reaffectationId;
    if (n == QLatin1String("BORDEREAU")) return l.bordereau;
    if (n == QLatin1String("MANDAT")) return l.mandat;
    if (n == QLatin1String("SERVICE")) return l.service;
    if (n == QLatin1String("COMPTE")) return l.compte;
    if (n == QLatin1String("RAISON_SOCIALE")) return l.raisonSociale;
    if (n == QLatin1String("CODED")) return l.codeD;
    if (n == QLatin1String("LIBELD")) return l.libelD;
    // The line keeps the raw code from the query; it is turned into its label only here, when the
    // field is read.
    if (n == QLatin1String("EPCPD")) return LibelleEPCP(l.epcpD);
    if (n == QLatin1String("MONTANTD")) return l.montantD;
    if (n == QLatin1String("CODER")) return l.codeR;
    if (n == QLatin1String("LIBELR")) return l.libelR;
    if (n == QLatin1String("EPCPR")) return LibelleEPCP(l.epcpR);
    if (n == QLatin1String("MONTANTR")) return l.montantR;
    return QString();
}

std::unique_ptr<report::DataSource> TLignesDocReaff::Source() const {
    const QStringList colonnes{QStringLiteral("REAFFECTATION"), QStringLiteral("LIQUIDATION"),
                               QStringLiteral("REAFFECTATIONID"), QStringLiteral("BORDEREAU"),
                               QStringLiteral("MANDAT"), QStringLiteral("SERVICE"),
                               QStringLiteral("COMPTE"), QStringLiteral("RAISON_SOCIALE"),
                               QStringLiteral("CODED"), QStringLiteral("LIBELD"),
                               QStringLiteral("EPCPD"), QStringLiteral("MONTANTD"),
                               QStringLiteral("CODER"), QStringLiteral("LIBELR"),
                               QStringLiteral("EPCPR"), QStringLiteral("MONTANTR")};
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    // Reading a field depends on the current row, and this method is const, so the cursor moves on
    // a copy. The caller's courant stays where it was.
    TLignesDocReaff lecteur = *this;
    for (lecteur.courant = 0; lecteur.courant < Count(); ++lecteur.courant) {
        std::vector<QVariant> cellules;
        // Cells are filled in the order of colonnes, the same list that named the source's
        // columns, so values and headings cannot drift apart.
        for (const QString& c : colonnes) cellules.emplace_back(lecteur.GetFieldValue(c));
        source->addRow(std::move(cellules));
    }
    return source;
}

// The query members are references, bound to what NewQuery() returns before the constructor body
// runs. The three list queries get their fixed SQL here and are only rebound later, while
// qrEditionDocReaff receives its SQL each time a document is built.
TdmVisuDocReaffMarche::TdmVisuDocReaffMarche(TdmMain& dm, const SessionContext& session, const TEntetePage& entete)
    : qrGlobal(NewQuery()),
      qrSelectDocReaffEnAttente(NewQuery()),
      qrSelectDocReaffValide(NewQuery()),
      qrEditionDocReaff(NewQuery()),
      dm_(dm),
      session_(session),
      entete_(entete) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
    // The amounts are those of the giving side (DONNE_A_REAFFECTATION_ID). The LEFT JOINs keep a
    // validation in the list even when it has no market line to add up.
    qrGlobal.SetSQL(QStringLiteral(
        "SELECT R.DATE_VALIDATION, SUM(LSM.MONTANT) AS MONTANT FROM REAFFECTATIONS R "
        "LEFT JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.DONNE_A_REAFFECTATION_ID = R.REAFFECTATION_ID "
        "LEFT JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
        "WHERE R.ETABLISSEMENT_ID = :Etablissement_ID AND R.DATE_VALIDATION IS NOT NULL "
        "GROUP BY R.DATE_VALIDATION ORDER BY R.DATE_VALIDATION DESC"));
    qrSelectDocReaffEnAttente.SetSQL(selectListe(false));
    qrSelectDocReaffValide.SetSQL(selectListe(true));
    for (db::Query* q : {&qrGlobal, &qrSelectDocReaffEnAttente, &qrSelectDocReaffValide}) {
        q->SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
    }
    qrGlobal.SetDisplayHandler(QStringLiteral("DATE_VALIDATION"), &MainQueries::ChampDateGetText);
    qrSelectDocReaffEnAttente.SetDisplayHandler(QStringLiteral("DATE_MANDATEMENT"), &MainQueries::ChampDateGetText);
    qrSelectDocReaffValide.SetDisplayHandler(QStringLiteral("DATE_MANDATEMENT"), &MainQueries::ChampDateGetText);
}

TdmVisuDocReaffMarche::~TdmVisuDocReaffMarche() {
    FermerDataSets();
    DataModuleDestroy();
}

TArbreReaff TdmVisuDocReaffMarche::ConstruireArbre() {
    TArbreReaff arbre;
    // The pending node is added before the query runs, so it is first in the tree and is present
    // even when nothing is pending.
    arbre.enfants.push_back({QStringLiteral("en attente"), true, {QDateTime::currentDateTime()}});
    try {
        dm_.LectureCoherente([&] {
            auto q = db::OpenStatement(connexion(),
                                       QStringLiteral("SELECT DISTINCT DATE_VALIDATION FROM REAFFECTATIONS "
                                                      "WHERE ETABLISSEMENT_ID = :Etablissement_ID AND DATE_VALIDATION "
                                                      "IS NOT NULL ORDER BY DATE_VALIDATION DESC"),
                                       {{"Etablissement_ID", session_.etablissementId}});
            for (q->First(); !q->Eof(); q->Next()) {
                const QDateTime d = q->Fields(0).AsDateTime();
                if (!d.isValid()) continue;
                // The text shows only the day, while the node carries the full date-time. Two
                // validations at 10:00 and 15:00 on one day thus give two nodes with the same
                // text, and only noeud tells them apart.
                arbre.enfants.push_back(
                    {QStringLiteral("validées le ") + TexteDateExercice(d.date()), false, {d}});
            }
        });
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur lors de la création de l'arbre des documents des réaffectations : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuDocReaffMarche.ConstruireArbre"));
        // The error is logged and passed on, so the caller never receives a half-filled tree.
        throw;
    }
    return arbre;
}

Currency TdmVisuDocReaffMarche::DefinirRequeteGrilleVisuGlobal() {
    try {
        // The refresh comes before the query is reopened so that the list does not stay on an
        // older snapshot of the data.
        dm_.RafraichirInstantane();
        qrGlobal.Close();
        db::Bind(qrGlobal, {{"Etablissement_ID", session_.etablissementId}});
        qrGlobal.Open();
        return total(qrGlobal);
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur lors de la récupération des données globales des réaffectations : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuDocReaffMarche.DefinirRequeteGrilleVisuGlobal"));
        throw;
    }
}

// date is used only when valide is true; for the pending list it is ignored, since that SQL has no
// :DATE marker to bind.
Currency TdmVisuDocReaffMarche::DefinirRequeteGrilleVisu(bool valide, const QDateTime& date) {
    try {
        dm_.RafraichirInstantane();
        db::Query& q = valide ? qrSelectDocReaffValide : qrSelectDocReaffEnAttente;
        q.Close();
        db::NamedValues v{{"Etablissement_ID", session_.etablissementId}};
        if (valide) v.push_back({"DATE", date});
        db::Bind(q, v);
        q.Open();
        return total(q);
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur lors de la récupération des données des réaffectations : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuDocReaffMarche.DefinirRequeteGrilleVisu"));
        throw;
    }
}

// With no reaffectation MAX is null and IFNULL gives 0, so the first number handed out is 1.
int TdmVisuDocReaffMarche::GetMaxNumero() {
    // A locking read: the highest number committed, even after this transaction's snapshot began.
    return static_cast<int>(db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT IFNULL(MAX(NUMERO), 0) FROM REAFFECTATIONS WHERE ETABLISSEMENT_ID = :E "
                       "LOCK IN SHARE MODE"),
        {{"E", session_.etablissementId}}));
}

// MIN over no row is null, hence the 0. This read takes no lock, so the answer may be out of date
// by the time a validation starts; Editer therefore makes its own locking read and does not rely
// on it.
std::int64_t TdmVisuDocReaffMarche::GetPremiereAValider() {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT IFNULL(MIN(REAFFECTATION_ID), 0) FROM REAFFECTATIONS "
                                            "WHERE ETABLISSEMENT_ID = :E AND (NUMERO IS NULL OR NUMERO = 0)"),
                             {{"E", session_.etablissementId}});
}

// FOR UPDATE holds the rows until the transaction ends, so this must run inside one, as it does in
// Editer. The order by identifier is the order in which numbers are then given.
std::vector<std::int64_t> TdmVisuDocReaffMarche::reaffectationsAValider() {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT REAFFECTATION_ID FROM REAFFECTATIONS WHERE ETABLISSEMENT_ID = :E "
                                              "AND (NUMERO IS NULL OR NUMERO = 0) ORDER BY REAFFECTATION_ID FOR UPDATE"),
                               {{"E", session_.etablissementId}});
    std::vector<std::int64_t> ids;
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsLargeInt());
    return ids;
}

void TdmVisuDocReaffMarche::NumeroterReaffectation(std::int64_t reaffectationId, int numero, const QDateTime& date) {
    // The NUMERO = 0 condition makes the update its own check: a reaffectation that already has a
    // number is left untouched, the count is 0 and the exception stops the caller before it can
    // commit.
    const auto n = db::Run(connexion(),
                           QStringLiteral("UPDATE REAFFECTATIONS SET NUMERO = :numero_reaffectation, DATE_VALIDATION = "
                                          ":date_valid WHERE REAFFECTATION_ID = :reaffectation_id AND NUMERO = 0"),
                           {{"numero_reaffectation", numero}, {"date_valid", date}, {"reaffectation_id", cle(reaffectationId)}});
    if (n != 1) throw EReaffectationModifiee(QStringLiteral("la réaffectation n'est plus en attente"));
}

// ordre and filtre are read and then rewritten in place. Only a text of exactly one space asks for
// the default; an empty string is taken as the caller's own text.
void TdmVisuDocReaffMarche::DefinirRequeteGrilleEdition(QString& selectD, QString& selectR, QString& ordre,
                                                        QString& filtre) const {
    selectD = selectDocument(QLatin1Char('D'));
    selectR = selectDocument(QLatin1Char('R'));
    if (filtre == QLatin1String(" "))
        filtre = QStringLiteral(" WHERE R.ETABLISSEMENT_ID = :Etablissement_ID AND R.DATE_VALIDATION = :DATE ");
    // This condition is appended with AND, so a caller's filter has to carry its own WHERE.
    // Without it the text would extend the ON clause of the last LEFT JOIN and exclude nothing. A
    // filter containing OR needs parentheses for the same reason.
    filtre += QStringLiteral(" AND LI.REIMPUTATION_ID IS NULL ");
    // Column 2 is the reaffectation and column 1 the type, so the rows of one reaffectation are
    // adjacent with D before R. RemplirLignesDocument needs that order to put old and new lines
    // side by side; the remaining columns sort the market lines by code, label and EPCP within
    // each side.
    if (ordre == QLatin1String(" ")) ordre = QStringLiteral(" ORDER BY 2, 1, 11, 12, 14, 16, 17, 19");
}

void TdmVisuDocReaffMarche::DefinirRequeteedition(const QString& selectD, const QString& selectR, const QString& mode,
                                                  const QString& ordre, const QString& filtre, const QDateTime& date,
                                                  const db::NamedValues& valeurs) {
    try {
        // In Editer's transaction the refresh is skipped, and the query reads the numbers and
        // date-time which that transaction has just written but not yet committed.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        qrEditionDocReaff.Close();
        // The same filter goes into both halves, so its markers occur twice in the SQL. The order
        // follows the second half and applies to the whole UNION, which also merges fully
        // identical rows, such as those of a liquidation with two imputations on the same service
        // and account.
        qrEditionDocReaff.SetSQL(selectD + filtre + QStringLiteral(" UNION ") + selectR + filtre + ordre);
        if (mode == QLatin1String("V"))
            db::Bind(qrEditionDocReaff, {{"Etablissement_ID", session_.etablissementId}, {"DATE", date}});
        else
            db::Bind(qrEditionDocReaff, valeurs);
        qrEditionDocReaff.Open();
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur lors de la récupération des données pour éditer les réaffectations : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuDocReaffMarche.DefinirRequeteedition"));
        // A bare throw keeps the exception's real type, which lets Editer still tell a lock
        // timeout from other database errors.
        throw;
    }
}

// Walks the sorted rows one reaffectation at a time: its D rows each open a line, then the k-th R
// row fills the new side of the k-th line. With 2 D rows and 3 R rows the result is 3 lines: two
// with both sides and a third with the new side only. A paired line keeps the common columns of
// its D row, including the liquidation number.
TLignesDocReaff TdmVisuDocReaffMarche::RemplirLignesDocument(db::Dataset& q) {
    TLignesDocReaff t;
    auto communes = [&q] {
        TLigneDocReaff l;
        l.numero = entier(q.FieldByName(QStringLiteral("Numero")));
        l.reaffectationId = entier(q.FieldByName(QStringLiteral("reaffectation_ID")));
        l.bordereau = entier(q.FieldByName(QStringLiteral("NumeroBordereau")));
        l.mandat = entier(q.FieldByName(QStringLiteral("NumeroMandat")));
        l.service = q.FieldByName(QStringLiteral("SERVICE")).AsString();
        l.compte = q.FieldByName(QStringLiteral("COMPTE")).AsString();
        l.raisonSociale = q.FieldByName(QStringLiteral("raison_sociale")).AsString();
        l.liquidation = entier(q.FieldByName(QStringLiteral("NumeroLiquidation")));
        return l;
    };
    // Columns 11 to 20: the old side's five, then the new side's five.
    auto cote = [&q](int premier, QString& code, QString& libel, QString& epcp, QString& montant) {
        code = q.Fields(premier).AsString();
        libel = q.Fields(premier + 1).AsString();
        epcp = q.Fields(premier + 3).AsString();
        montant = MontantToStr(q.Fields(premier + 4).AsCurrency());
    };
    // A side is filled only when its flag is "O". Otherwise the line keeps the blanks it was
    // created with, so the query's zero amount does not print as a figure.
    auto marche = [&q](int colonne) { return q.Fields(colonne).AsString().toUpper() == QLatin1String("O"); };
    auto id = [&q] { return q.FieldByName(QStringLiteral("reaffectation_ID")).AsLargeInt(); };
    auto type = [&q] { return q.FieldByName(QStringLiteral("type")).AsString(); };

    q.First();
    while (!q.Eof()) {
        const std::int64_t courant = id();
        // Index of this reaffectation's first line; the R rows use it to find their partner
        // without touching lines of earlier reaffectations.
        const std::size_t base = t.lignes.size();
        int anciennes = 0;
        while (!q.Eof() && id() == courant && type() == QLatin1String("D")) {
            TLigneDocReaff l = communes();
            if (marche(12)) cote(10, l.codeD, l.libelD, l.epcpD, l.montantD);
            t.lignes.push_back(l);
            ++anciennes;
            q.Next();
        }
        int k = 0;
        while (!q.Eof() && id() == courant && type() == QLatin1String("R")) {
            ++k;
            // More new rows than old ones: there is no line left to complete, so a new one is
            // opened with the R row's own common columns.
            if (anciennes < k) {
                TLigneDocReaff l = communes();
                if (marche(17)) cote(15, l.codeR, l.libelR, l.epcpR, l.montantR);
                t.lignes.push_back(l);
            } else if (marche(17)) {
                // k starts at 1, so the first R row goes to lignes[base]. The reference is used at
                // once and not kept, as a later push_back could move the lines.
                TLigneDocReaff& l = t.lignes[base + static_cast<std::size_t>(k - 1)];
                cote(15, l.codeR, l.libelR, l.epcpR, l.montantR);
            }
            q.Next();
        }
        // Without this step a row of another type would satisfy neither inner loop and the outer
        // loop would never advance.
        if (anciennes == 0 && k == 0) q.Next();  // a row of neither type: skipped
    }
    return t;
}

// qrEditionDocReaff must already be open. apercu has to return only once the preview is closed,
// because imprime is read straight after it and the report is destroyed when this method ends.
bool TdmVisuDocReaffMarche::ImprimerDocument(const QString& mode, const QString& selection, const QString& dateTexte,
                                             const TApercuReaff& apercu) {
    // The lines go into the member and not into a local, so they outlive the report built over
    // them and remain available through DernierDocument.
    document_ = RemplirLignesDocument(qrEditionDocReaff);
    bool imprime = false;
    auto etat = CreerEtatReaffectations(document_, mode, selection, dateTexte, entete_);
    // The flag is captured by reference; the report is declared after it and so is destroyed
    // first, which ends the connection while the flag still exists.
    QObject::connect(etat.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
    apercu(*etat);
    return imprime;
}

// For the pending node it locks, numbers, prints and commits; for a validation's node it writes no
// number and only prints again the rows of dateNoeud. A return or exception before Commit leaves
// the database as it was.
TIssueEditionReaff TdmVisuDocReaffMarche::Editer(bool enAttente, const QDateTime& dateNoeud, const TApercuReaff& apercu) {
    const QString tag = QStringLiteral("TfrmVisuDocreaffMarche.ActionEditionExecute");
    const QString refus = QStringLiteral(
        "Impossible d'éditer les réaffectations en attente : consultez le Log pour avoir plus de détails sur le "
        "problème rencontré.");
    try {
        TransactionGuard transaction(dm_, true);
        QDateTime validation(session_.dateTravail, QTime::currentTime());
        if (enAttente) {
            // The rows are locked before the highest number is read, so a second validation waits
            // here before it computes any number.
            const std::vector<std::int64_t> ids = reaffectationsAValider();
            if (ids.empty()) {
                MessageDlgQOR(QStringLiteral("Il n'y a aucune reaffectation en attente d'édition."), mtWarning, mbOKOnly, 0);
                return TIssueEditionReaff::AucuneReaffectation;  // rolled back by the guard
            }
            // The time is taken again because the locking read may have waited. The day is the
            // session's working date and the time comes from the clock, which keeps two
            // validations of one working day distinct.
            validation = QDateTime(session_.dateTravail, QTime::currentTime());
            int n = GetMaxNumero();
            // If the highest number is 41 and reaffectations 7 and 9 are pending, they become 42
            // and 43. All receive the same date-time, the one the document query is then given.
            for (std::int64_t id : ids) NumeroterReaffectation(id, ++n, validation);
        }
        QString selectD, selectR, ordre = QStringLiteral(" "), filtre = QStringLiteral(" ");
        DefinirRequeteGrilleEdition(selectD, selectR, ordre, filtre);
        const QDateTime date = enAttente ? validation : dateNoeud;
        DefinirRequeteedition(selectD, selectR, QStringLiteral("V"), ordre, filtre, date);
        const QString dateTexte = TexteDateExercice(enAttente ? session_.dateTravail : dateNoeud.date());
        if (!ImprimerDocument(QStringLiteral("V"), QStringLiteral(" "), dateTexte, apercu))
            return TIssueEditionReaff::NonImprime;  // rolled back: nothing numbered
        transaction.Commit();
        // These two handlers are empty on purpose: control goes on to the message after the try
        // block, and they stand before the general handler so that it does not take these cases.
        // The guard has been destroyed by then, so no transaction waits on the message box.
        return TIssueEditionReaff::Imprime;
    } catch (const db::DbLockTimeout&) {
    } catch (const db::DbDuplicateKey&) {
    } catch (const db::DbError& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur à l'édition des documents de réaffectations : ") + e.text(), tag);
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return TIssueEditionReaff::Echec;
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur à l'édition des documents de réaffectationst : ") +
                         QString::fromUtf8(e.what()),
                tag);
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return TIssueEditionReaff::Echec;
    }
    // Reached only from a lock timeout or a duplicate number, since every other path has already
    // returned.
    MessageDlgQOR(QStringLiteral("Impossible d'éditer les réaffectations en attente car un autre utilisateur est en "
                                 "train de le faire. Pensez à rafraîchir votre affichage."),
                  mtWarning, mbOKOnly, 0);
    return TIssueEditionReaff::Concurrence;
}

// Database errors are not caught here and reach the caller. The result tells whether there was
// something to show, not whether it was printed.
bool TdmVisuDocReaffMarche::ImprimerEnAttente(const TFiltreEdition& filtre, const QString& selection,
                                              const TApercuReaff& apercu) {
    QString selectD, selectR, ordre = filtre.ordre, where = filtre.filtre;
    DefinirRequeteGrilleEdition(selectD, selectR, ordre, where);
    bool vide = true;
    // The rows are copied into document_ inside the consistent read, and the preview opens after
    // it, so the user can leave the preview open without holding that read. When the selection is
    // empty, document_ keeps the previous document.
    dm_.LectureCoherente([&] {
        DefinirRequeteedition(selectD, selectR, QStringLiteral("S"), ordre, where, QDateTime(), filtre.valeurs);
        vide = qrEditionDocReaff.IsEmpty();
        if (!vide) document_ = RemplirLignesDocument(qrEditionDocReaff);
    });
    if (vide) {
        MessageDlgQOR(QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                     "utilisateur.\rVeuillez rafraîchir votre affichage (F5)"),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    // The pending list prints what it read; nothing is written, printed or not.
    auto etat = CreerEtatReaffectations(document_, QStringLiteral("S"), selection, QString(), entete_);
    apercu(*etat);
    return true;
}

}  // namespace qor::pilvo::reaffectations
