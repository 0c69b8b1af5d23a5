// What the transfers window shows: the tree of sets and families, the list of sets, the documents of
// a node, and the print's invoices for services and external revenues. Read on one snapshot.
#include <QHash>

#include "framework/main_data_module.h"
#include "pilvo/transfers/entries_set.h"
#include "pilvo/transfers/entries_set_sql.h"

namespace qor::pilvo::transfers {

// Built once, on the first call, and handed out by reference for the rest of the program. The
// leading spaces are part of the titles, so a text compared with one of them must carry the same
// spaces or be trimmed first.
const QStringList& TitresEcritures() {
    static const QStringList titres = {
        QStringLiteral("Service"),       QStringLiteral("Compte"),
        QStringLiteral("      Montant"), QStringLiteral(" Bordereau"),
        QStringLiteral("Ordre/Certif."), QStringLiteral("                  Origine                  ")};
    return titres;
}

// A vector of pairs, not a hash, because the order counts: the tree shows its families in this
// order. The codes must equal the CODE values of the counting query, since a code missing here
// would be counted and then never shown.
const std::vector<std::pair<QString, QString>>& FamillesEcritures() {
    static const std::vector<std::pair<QString, QString>> familles = {
        {QStringLiteral("MD"), QStringLiteral("Mandats")},
        {QStringLiteral("MX"), QStringLiteral("Mandats d'extourne")},
        {QStringLiteral("RC"), QStringLiteral("Recettes")},
        {QStringLiteral("RX"), QStringLiteral("Recettes d'extourne")},
        {QStringLiteral("RP"), QStringLiteral("Réimputations")},
        {QStringLiteral("RV"), QStringLiteral("Reversements")},
        {QStringLiteral("AR"), QStringLiteral("Annulations de Recettes")}};
    return familles;
}

// Turns an entry's origin letter into the words shown for it. The letter is trimmed first, so "I "
// reads as "I", but case matters. An unknown or empty letter gives an empty text, not an error.
// The square brackets are codes like the others.
QString OrigineEnClair(const QString& lettre) {
    static const QHash<QString, QString> libelles = {
        {QStringLiteral("I"), QStringLiteral("Liquidation Interne")},
        {QStringLiteral("P"), QStringLiteral("Liquidation Paye")},
        {QStringLiteral("M"), QStringLiteral("Menue Dépense")},
        {QStringLiteral("D"), QStringLiteral("Diverse Dépense")},
        {QStringLiteral("R"), QStringLiteral("Dépense Régisseur")},
        {QStringLiteral("X"), QStringLiteral("Liquidation définitive")},
        {QStringLiteral("C"), QStringLiteral("Mandat Extourne")},
        {QStringLiteral("S"), QStringLiteral("Reversement")},
        {QStringLiteral("T"), QStringLiteral("Recette Saisie")},
        {QStringLiteral("Z"), QStringLiteral("Mandat Réimputé")},
        {QStringLiteral("U"), QStringLiteral("Recette Mémoire")},
        {QStringLiteral("F"), QStringLiteral("Rectificatif Mémoire")},
        {QStringLiteral("E"), QStringLiteral("Recette Externe")},
        {QStringLiteral("A"), QStringLiteral("Recette Extourne")},
        {QStringLiteral("B"), QStringLiteral("Recette définitive")},
        {QStringLiteral("O"), QStringLiteral("Recette Ext. définitive")},
        {QStringLiteral("W"), QStringLiteral("Annul. Recette Saisie")},
        {QStringLiteral("]"), QStringLiteral("Annul. Recette Mémoire")},
        {QStringLiteral("Y"), QStringLiteral("Annul. Recette Externe")},
        {QStringLiteral("["), QStringLiteral("Recette Réimputée")}};
    return libelles.value(lettre.trimmed());
}

// Coarser than OrigineEnClair over the same twenty letters: I, P, M, D, R and X all fall under
// "Mandats", Z and "[" both under "Réimputations". A letter added to one table has to be added to
// the other, or it gets a label with no group, or a group with no label.
QString GroupeImpression(const QString& lettre) {
    static const QHash<QString, QString> groupes = {
        {QStringLiteral("I"), QStringLiteral("Mandats")},
        {QStringLiteral("P"), QStringLiteral("Mandats")},
        {QStringLiteral("M"), QStringLiteral("Mandats")},
        {QStringLiteral("D"), QStringLiteral("Mandats")},
        {QStringLiteral("R"), QStringLiteral("Mandats")},
        {QStringLiteral("X"), QStringLiteral("Mandats")},
        {QStringLiteral("C"), QStringLiteral("Mandats d'extourne")},
        {QStringLiteral("S"), QStringLiteral("Reversements")},
        {QStringLiteral("T"), QStringLiteral("Recettes")},
        {QStringLiteral("B"), QStringLiteral("Recettes")},
        {QStringLiteral("U"), QStringLiteral("Recettes mémoires")},
        {QStringLiteral("F"), QStringLiteral("Rectificatifs mémoires")},
        {QStringLiteral("E"), QStringLiteral("Recettes externes")},
        {QStringLiteral("O"), QStringLiteral("Recette Ext. définitive")},
        {QStringLiteral("A"), QStringLiteral("Recettes d'extourne")},
        {QStringLiteral("W"), QStringLiteral("Annul. Recettes")},
        {QStringLiteral("]"), QStringLiteral("Annul. Recettes")},
        {QStringLiteral("Y"), QStringLiteral("Annul. Recettes externes")},
        {QStringLiteral("Z"), QStringLiteral("Réimputations")},
        {QStringLiteral("["), QStringLiteral("Réimputations")}};
    return groupes.value(lettre.trimmed());
}

namespace {

// Counts the holders of one set, or of the waiting entries when `id` is -1, and turns the counts
// into the child nodes of a tree entry.
std::vector<TNoeudOrigine> Familles(db::Connection& c, std::int64_t id, const SessionContext& session) {
    const TRequetesEcritures sql(id, session.exerciceCourant);
    auto q = db::OpenStatement(c, sql.ComptesFamilles(), sql.Parametres(session));
    QHash<QString, int> nombres;
    // Counts are added up, so a code that comes back on several rows is still one family: MD with
    // 3 then MD with 2 gives 5. A code seen for the first time starts from 0.
    for (q->First(); !q->Eof(); q->Next())
        nombres[q->FieldByName(QStringLiteral("CODE")).AsString()] +=
            q->FieldByName(QStringLiteral("NOMBRE")).AsInteger();
    std::vector<TNoeudOrigine> familles;
    // Walking the fixed list rather than the hash gives a stable order, and a family with no
    // holder gets no node.
    for (const auto& [code, texte] : FamillesEcritures())
        if (nombres.value(code) > 0) familles.push_back({code, texte, nombres.value(code)});
    return familles;
}

}  // namespace

// The waiting entries come first, then the establishment's sets from the highest number down. The
// nodes are gathered in a local vector, so a failure leaves the caller with an exception and never
// half a tree.
std::vector<TNoeudTransfert> TdmTransfertEcritures::ConstruireArbreTransferts() {
    std::vector<TNoeudTransfert> noeuds;
    try {
        // The counts of the waiting entries and of the sets must come from the same state of the
        // data; otherwise a set created between two queries could have its documents counted twice
        // or not at all.
        dm_.LectureCoherente([&] {
            TNoeudTransfert attente;
            attente.texte = QStringLiteral("En attente");
            attente.familles = Familles(conn(), -1, session_);
            noeuds.push_back(std::move(attente));
            auto q = db::OpenStatement(
                conn(),
                QStringLiteral(
                    "SELECT TRANSFERT_ECRITURE_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_ECRITURES "
                    "WHERE ETABLISSEMENT_ID = :ETAB ORDER BY NUMERO DESC"),
                {{QStringLiteral("ETAB"), session_.etablissementId}});
            // Familles runs a query of its own while this one is still being walked, so the
            // connection must accept both, and the cost grows by one count for each set.
            for (q->First(); !q->Eof(); q->Next()) {
                TNoeudTransfert t;
                t.id = q->FieldByName(QStringLiteral("TRANSFERT_ECRITURE_ID")).AsLargeInt();
                t.numero = q->FieldByName(QStringLiteral("NUMERO")).AsInteger();
                t.date = q->FieldByName(QStringLiteral("DATE_TRANSFERT")).AsDate();
                // Set 12 of 3 March 2024 reads "12 du 03/03/2024".
                t.texte = QString::number(t.numero) + QStringLiteral(" du ") +
                          t.date.toString(QStringLiteral("dd/MM/yyyy"));
                t.familles = Familles(conn(), t.id, session_);
                noeuds.push_back(std::move(t));
            }
        });
    } catch (const std::exception& e) {
        // Logged here for the place of the failure, then thrown again so that the caller still
        // learns of it.
        dm_.Log('E',
                QStringLiteral("PILVO : Erreur lors de la création de l'arbre des transferts : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmTransfertEcritures.ConstruireArbreTransferts"));
        throw;
    }
    return noeuds;
}

// The aliases become the column headings, and the id comes along to identify the row. The order is
// ascending, the reverse of the tree's. The caller owns the open query.
std::unique_ptr<db::Query> TdmTransfertEcritures::VoirListeTransferts() {
    return db::OpenStatement(
        conn(),
        QStringLiteral("SELECT TRANSFERT_ECRITURE_ID, NUMERO AS `Numéro`, DATE_TRANSFERT AS `Date` "
                       "FROM TRANSFERTS_ECRITURES WHERE ETABLISSEMENT_ID = :ETAB ORDER BY NUMERO"),
        {{QStringLiteral("ETAB"), session_.etablissementId}});
}

// The SQL and its parameters must come from the same TRequetesEcritures, because the restriction
// chosen by the set's id decides which parameters the text expects. `famille` is a family code, or
// "TT" for all.
std::unique_ptr<db::Query> TdmTransfertEcritures::VoirListeEcrituresEnAttente(std::int64_t transfertId,
                                                                              const QString& famille) {
    const TRequetesEcritures sql(transfertId, session_.exerciceCourant);
    return db::OpenStatement(conn(), sql.Detail(famille), sql.Parametres(session_));
}

std::unique_ptr<db::Query> TdmTransfertEcritures::VoirMemoires(std::int64_t transfertId) {
    const TRequetesEcritures sql(transfertId, session_.exerciceCourant);
    // Parametres gives only the holder's values, so the year these queries also need is added to
    // them.
    db::NamedValues v = sql.Parametres(session_);
    v.push_back({QStringLiteral("ANNEE"), session_.anneeExercice});
    // The sort has to sit outside the union to mix invoices and corrections in one sequence. Both
    // texts go through a single arg call, which does not rescan what it has inserted, so a "%" in
    // the SQL stays as it is.
    return db::OpenStatement(conn(),
                             QStringLiteral("SELECT * FROM ((%1) UNION ALL (%2)) Y ORDER BY fmnum")
                                 .arg(sql.Memoires(), sql.Rectificatifs()),
                             v);
}

// Joins the first two queries of FacturesExt with AvoirsExt, which must therefore yield the same
// columns in the same order. FacturesExt must return at least two texts, and an extra one would
// not be read. The date bound is the session's working date, not the clock's.
std::unique_ptr<db::Query> TdmTransfertEcritures::VoirRecettesExternes(std::int64_t transfertId) {
    const TRequetesEcritures sql(transfertId, session_.exerciceCourant);
    db::NamedValues v = sql.Parametres(session_);
    v.push_back({QStringLiteral("DATE"), session_.dateTravail});
    const QStringList f = sql.FacturesExt();
    return db::OpenStatement(
        conn(),
        QStringLiteral("SELECT * FROM ((%1) UNION ALL (%2) UNION ALL (%3)) Y ORDER BY REAVOIR, REFACTN")
            .arg(f.at(0), f.at(1), sql.AvoirsExt()),
        v);
}

// True only when the session has no reference nomenclature and COMPTA_GENE begins with a capital
// "N". The first test spares the query, and an empty value gives false.
bool TdmTransfertEcritures::RappelerTransfertBudget() {
    if (session_.nomenclatureReference) return false;
    const QString compta = db::ScalarString(
        conn(), QStringLiteral("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
        {{QStringLiteral("ETAB"), session_.etablissementId}});
    return compta.left(1) == QLatin1String("N");
}

}  // namespace qor::pilvo::transfers
