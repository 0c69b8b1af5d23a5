/*
 * Reads the reversal receptions (origin "EX") of the session's establishment, first as a tree,
 * then as the detail rows of a chosen node. ConstruireArbre returns nodes whose number, date and
 * sender are the values VisuDetailOrdresDePaiement takes to find the receptions again. The detail
 * queries are assembled from shared SQL fragments in which R is the reception and X the document
 * table, and the open result stays in detail_ until the next call. ColonneLibre depends on the
 * column order of those queries. Errors are logged, then passed on to the caller.
 */
#include "pilvo/transfers/reversals/reversal_history.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::pilvo::reversals {

namespace {

// The reception's date as the list shows it: the day on two digits, the month without a leading
// zero, the year on four, then the sender when it is not the receiving establishment.
const QString kDateListe = QStringLiteral(
    "CONCAT(DATE_FORMAT(R.DATE_RECEPTION, '%d/%c/%Y'), CASE WHEN R.ETAB_ORIGINE <> R.ETABLISSEMENT_ID THEN "
    "CONCAT(' (', R.ETAB_ORIGINE, ')') ELSE '' END)");

// The documents' budget line (service, domain, activity) with the document's own account.
const QString kImputation = QStringLiteral(
    "CONCAT(SR.CODE, ' - ', D.CODE, ' - ', A.CODE, ' - ', COALESCE(CR.NUMERO, X.COMPTE, '')) AS Imputation, "
    "D.CODE AS Domaine, A.CODE AS Activite, COALESCE(CR.NUMERO, X.COMPTE) AS Compte");

// Starts and ends with a blank because it is glued between a table aliased X and WHERE. The
// account is the document's own, or else its budget line's; being a LEFT JOIN, it keeps a document
// without a match, and kImputation then falls back on X.COMPTE. The other joins are inner: a
// document without its reception or a complete budget line is not returned.
const QString kJointures = QStringLiteral(
    " JOIN RECEPTIONS R ON R.RECEPTION_ID = X.RECEPTION_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
    "S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = "
    "I.ACTIVITE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = COALESCE(X.COMPTE_ID, I.COMPTE_ID) LEFT JOIN "
    "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ");

// Needs E, N, D and O bound. It may match several receptions, as it does not test RECEPTION_ID.
const QString kReceptionsDuNoeud = QStringLiteral(
    "R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'EX' AND R.NUMERO = :N AND R.DATE_RECEPTION = :D AND "
    "R.ETAB_ORIGINE = :O");

}  // namespace

// Number 12 on 5 March 2024 gives "n° 12 du 05/03/2024" at midnight and "n° 12 du 05/03/2024
// 14:30:00" at half past two; a sender other than `etablissement` follows in brackets.
QString LibelleReceptionExtourne(int numero, const QDateTime& date, const QString& etabOrigine,
                                 const QString& etablissement) {
    // A date without time shows without it.
    QString texte = QStringLiteral("n° ") + QString::number(numero) + QStringLiteral(" du ") +
                    date.toString(date.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                             : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (etabOrigine != etablissement) texte += QStringLiteral(" (") + etabOrigine + QLatin1Char(')');
    return texte;
}

TdmHistoExtourne::TdmHistoExtourne(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

TdmHistoExtourne::~TdmHistoExtourne() = default;

std::vector<TReceptionHisto> TdmHistoExtourne::ConstruireArbre() {
    std::vector<TReceptionHisto> arbre;
    try {
        dm_.LectureCoherente([&] {
            // The sort puts receptions with the same number and sender side by side, lowest
            // RECEPTION_ID first, which the duplicate test below needs. EXISTS yields 0 or 1
            // without repeating a reception for each of its documents, as a join would.
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral(
                    "SELECT R.RECEPTION_ID, R.NUMERO, R.DATE_RECEPTION, R.ETAB_ORIGINE, "
                    "EXISTS (SELECT 1 FROM MANDATS_EXTOURNES M WHERE M.RECEPTION_ID = R.RECEPTION_ID AND "
                    "M.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID), "
                    "EXISTS (SELECT 1 FROM RECETTES_EXTOURNES T WHERE T.RECEPTION_ID = R.RECEPTION_ID AND "
                    "T.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID) "
                    "FROM RECEPTIONS R WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'EX' "
                    "ORDER BY R.NUMERO DESC, R.ETAB_ORIGINE, R.RECEPTION_ID"),
                {{QStringLiteral("E"), contexte_.etablissementId}});
            for (q->First(); !q->Eof(); q->Next()) {
                TReceptionHisto r;
                // Fields are read by position, so these indexes and the SELECT list must change
                // together.
                r.noeud.receptionId = q->Fields(0).AsLargeInt();
                r.noeud.numero = q->Fields(1).AsInteger();
                r.noeud.date = q->Fields(2).AsDateTime();
                r.noeud.etabOrigine = q->Fields(3).AsString();
                // One node per number and sender, taken from the first row met. With receptions 5
                // and 9 numbered 3 from A, and 7 numbered 3 from B, the rows come as 5, 9, 7: 5
                // makes a node, 9 is skipped, 7 makes another.
                if (!arbre.empty() && arbre.back().noeud.numero == r.noeud.numero &&
                    arbre.back().noeud.etabOrigine == r.noeud.etabOrigine)
                    continue;
                r.mandats = q->Fields(4).AsInteger() != 0;
                r.ordres = q->Fields(5).AsInteger() != 0;
                r.texte = LibelleReceptionExtourne(r.noeud.numero, r.noeud.date, r.noeud.etabOrigine,
                                                   contexte_.etablissementId);
                arbre.push_back(std::move(r));
            }
        });
    } catch (const std::exception& e) {
        dm_.Log('E',
                QStringLiteral("PILVO : Erreur lors de la création de l'arbre des réceptions d'extourne : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoExtourne.ConstruireArbre"));
        // Rethrown as it was, so the caller gets the original exception and never a partly built
        // tree.
        throw;
    }
    return arbre;
}

// Positions count from 0 in the detail queries. For documents: RECEPTION_ID 0, NUMERO 1, the four
// columns of kImputation 2 to 5, the supplier or debtor 6, REFERENCE 7. For receptions, DATE_LISTE
// is 2. A column added before these shifts the result.
int TdmHistoExtourne::ColonneLibre(TGenreHistoExtourne genre) {
    // "Date" of the receptions, "Référence Mandat" / "Référence Ordre" of the documents.
    return genre == ghMandats || genre == ghOrdres ? 7 : 2;
}

// Leaves the rows open in detail_ and returns whether there are any. `etabOrigine`, `date` and
// `numero` are not used for ghReceptions.
bool TdmHistoExtourne::VisuDetailOrdresDePaiement(TGenreHistoExtourne genre, const QString& etabOrigine,
                                                  const QDateTime& date, int numero) {
    // Dropped first, so that a failed call leaves no earlier rows behind and no old result stays
    // open while the snapshot is renewed.
    detail_.reset();
    try {
        // A fresh snapshot: what other workstations committed since.
        dm_.RafraichirInstantane();
        db::NamedValues v{{QStringLiteral("E"), contexte_.etablissementId}};
        // Only the statements built on kReceptionsDuNoeud contain :N, :D and :O.
        if (genre != ghReceptions) {
            v.push_back({QStringLiteral("N"), numero});
            v.push_back({QStringLiteral("D"), date.date()});
            v.push_back({QStringLiteral("O"), etabOrigine});
        }
        QString sql;
        switch (genre) {
            // Unlike the tree, this list does not merge receptions that share a number and sender:
            // each has its row.
            case ghReceptions:
                sql = QStringLiteral("SELECT R.RECEPTION_ID, R.NUMERO, ") + kDateListe +
                      QStringLiteral(" AS DATE_LISTE FROM RECEPTIONS R WHERE R.ETABLISSEMENT_ID = :E AND "
                                     "R.ORIGINE = 'EX' ORDER BY R.NUMERO DESC, R.DATE_RECEPTION, R.RECEPTION_ID");
                break;
            case ghReceptionsNumero:
                sql = QStringLiteral("SELECT R.RECEPTION_ID, R.NUMERO, ") + kDateListe +
                      QStringLiteral(" AS DATE_LISTE FROM RECEPTIONS R WHERE ") + kReceptionsDuNoeud +
                      QStringLiteral(" ORDER BY R.NUMERO, R.DATE_RECEPTION, R.RECEPTION_ID");
                break;
            case ghMandats:
                // A mandate whose supplier is not created is not listed.
                sql = QStringLiteral("SELECT X.RECEPTION_ID, X.NUMERO, ") + kImputation +
                      QStringLiteral(", F.RAISON_SOCIALE, X.REFERENCE FROM MANDATS_EXTOURNES X JOIN FOURNISSEURS F "
                                     "ON F.FOURNISSEUR_ID = X.FOURNISSEUR_ID") +
                      kJointures + QStringLiteral("WHERE ") + kReceptionsDuNoeud +
                      QStringLiteral(" AND X.ETABLISSEMENT_ID = :E ORDER BY X.NUMERO");
                break;
            case ghOrdres:
                // DEBITEUR sits at the rank RAISON_SOCIALE has for mandates, which keeps REFERENCE
                // at the position ColonneLibre gives for both.
                sql = QStringLiteral("SELECT X.RECEPTION_ID, X.NUMERO, ") + kImputation +
                      QStringLiteral(", X.DEBITEUR, X.REFERENCE FROM RECETTES_EXTOURNES X") + kJointures +
                      QStringLiteral("WHERE ") + kReceptionsDuNoeud +
                      QStringLiteral(" AND X.ETABLISSEMENT_ID = :E ORDER BY X.NUMERO");
                break;
        }
        detail_ = db::OpenStatement(dm_.MyConnection(), sql, v);
        // On false, detail_ still holds an open, empty result. This can happen for a node flagged
        // with mandates, when none of them has a supplier yet.
        return !detail_->IsEmpty();
    } catch (const std::exception& e) {
        // The statement may already be open if the failure came from IsEmpty, so it is released
        // before logging.
        detail_.reset();
        dm_.Log('E',
                QStringLiteral("PILVO : Erreur lors de la récupération des données détail des réceptions "
                               "d'extourne : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoExtourne.VisuDetailOrdresDePaiement"));
        throw;
    }
}

}  // namespace qor::pilvo::reversals
