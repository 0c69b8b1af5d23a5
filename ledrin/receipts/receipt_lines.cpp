// The look-ups of the line window. Every value, the lists of numbers included, reaches the server bound.
#include "ledrin/receipts/receipt_lines.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receipts {

namespace {

// Answers the questions of the line window with reads alone: the receivable behind a line, the
// receivables and the accounts it may take, and whether a stored line is on a receivable. The list
// of receivables is the delicate part: dansListe builds its conditions and binds their values
// together, then the realised amounts are corrected in memory for what the document's own stored
// lines already count. That correction exists only in the returned list, and the save computes its
// own figures under lock.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// "C.NUMERO IN (:p0, :p1...)" over the given numbers, or a condition that is false when there are none.
QString dansListe(const QString& prefixe, const QStringList& numeros, db::NamedValues& v) {
    // An empty "IN ()" is not valid SQL. The false condition also works under NOT: with no number
    // in use, "NOT (1 = 0)" excludes nothing.
    if (numeros.isEmpty()) return QStringLiteral("1 = 0");
    QStringList noms;
    for (int i = 0; i < numeros.size(); ++i) {
        // The prefix keeps apart the parameters of two lists in one statement: u0, u1 for the
        // numbers in use, f0 for the queued ones.
        noms << QStringLiteral(":%1%2").arg(prefixe).arg(i);
        v.push_back({QStringLiteral("%1%2").arg(prefixe).arg(i), numeros[i]});
    }
    return QStringLiteral("C.NUMERO IN (") + noms.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace

TdmLignesEncaissement::TdmLignesEncaissement(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

std::optional<CreanceLigne> TdmLignesEncaissement::RechercherDonneesDetail(std::int64_t creanceId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Only the version with ARCHIVE = 'N' is read, and a cancelled one is returned like another.
    // The order is left joined, so a receivable without one still gives a row, with 0 as its
    // order.
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT C.NUMERO, V.REFERENCE, V.VERSION_CREANCE_ID, C.ORIGINE, C.ORDRE_RECOUVREMENT_ID, O.RECETTE_EXTERNE "
        "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN ORDRES_RECOUVREMENT O ON O.ORDRE_RECOUVREMENT_ID = C.ORDRE_RECOUVREMENT_ID WHERE C.CREANCE_ID = :c"),
        {{QStringLiteral("c"), I(creanceId)}});
    if (q->IsEmpty()) return std::nullopt;
    CreanceLigne c;
    c.numero = q->Fields(0).AsString().trimmed();
    c.reference = q->Fields(1).AsString().trimmed();
    c.versionId = q->Fields(2).AsLargeInt();
    c.origine = q->Fields(3).AsString();
    c.ordreRecouvrementId = q->Fields(4).IsNull() ? 0 : q->Fields(4).AsLargeInt();
    c.recetteExterneOrdre = q->Fields(5).AsString().trimmed();
    return c;
}

std::vector<CreanceOfferte> TdmLignesEncaissement::RechercherDonneesDetailCreances(
    bool pourOrdre, std::int64_t compteId, const std::vector<LigneEncaissement>& aSupprimer,
    const QStringList& numerosDocument, const LigneEncaissement* ligneEditee, const QString& etablissementId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    QStringList utilises;
    // Blank numbers are left out: a line on an account names no receivable. Trimming makes them
    // comparable with the numbers read from the base.
    for (const QString& n : numerosDocument)
        if (!n.trimmed().isEmpty()) utilises << n.trimmed();
    // The line being edited must not bar its own receivable. One occurrence is removed, so the
    // number still counts as used when another line carries it too.
    if (ligneEditee) utilises.removeOne(ligneEditee->NumeroCreance().trimmed());
    QStringList enFile;
    for (const auto& l : aSupprimer)
        if (!l.NumeroCreance().trimmed().isEmpty()) enFile << l.NumeroCreance().trimmed();
    // 0 stands for no edited receivable: a new line, or a line on an account.
    db::NamedValues v{{QStringLiteral("e"), etablissementId},
                      {QStringLiteral("edite"), I(ligneEditee ? ligneEditee->CREANCE_ID() : 0)}};
    // CONCAT gives null as soon as one part is null, so the direct debit mark appears only when
    // the debtor has one and the account has the FRSCO function. The tests on ANNULEE and
    // EN_ATTENTE apply to the whole list, the edited line's own receivable included.
    QString sql = QStringLiteral(
        "SELECT C.CREANCE_ID, C.NUMERO, V.COMPTE_CG_ID, G.NUMERO, V.REFERENCE, C.TRIMESTRE_ID, C.MONTANT_REALISE, "
        "V.MONTANT_TOTAL, C.ORIGINE, C.EXERCICE, C.ETABLISSEMENT_ID, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, "
        "V.VILLE, CASE WHEN C.ORIGINE <> '4' THEN CONCAT(D.OK_POUR_PRELEVER, '-', FR.FONCTION_ID) END, C.DATE_CREANCE, "
        "CASE WHEN C.ORIGINE <> '4' THEN D.DEBUT_PRELEV END "
        "FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "LEFT JOIN ELEVES EL ON EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE "
        "LEFT JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "LEFT JOIN FONCTION_COMPTE FR ON FR.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND FR.FONCTION_ID = 'FRSCO' "
        "WHERE C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'N'");
    if (pourOrdre) {
        // The lines of a "pour ordre" receipt may not go back to its origin account; the save
        // refuses such a receivable as well.
        sql += QStringLiteral(" AND V.COMPTE_CG_ID <> :compte");
        v.push_back({QStringLiteral("compte"), I(compteId)});
    }
    // Built once and placed twice in the text below: both places share the same parameters, which
    // are therefore bound a single time.
    const QString utilise = dansListe(QStringLiteral("u"), utilises, v);
    // The third branch brings back a receivable which looks fully realised only because of a line
    // waiting for deletion: total 100, realised 100, all from the queued line. The first test
    // fails, this one admits it, and the loop below gives the 100 back.
    sql += QStringLiteral(" AND ((C.MONTANT_REALISE < V.MONTANT_TOTAL AND NOT (") + utilise +
           QStringLiteral(")) OR C.CREANCE_ID = :edite OR (") + dansListe(QStringLiteral("f"), enFile, v) +
           QStringLiteral(" AND NOT (") + utilise + QStringLiteral("))) ORDER BY V.REFERENCE, C.NUMERO");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<CreanceOfferte> r;
    for (q->First(); !q->Eof(); q->Next()) {
        CreanceOfferte c;
        c.creanceId = q->Fields(0).AsLargeInt();
        c.numero = q->Fields(1).AsString().trimmed();
        c.compteId = q->Fields(2).AsLargeInt();
        c.compteNumero = q->Fields(3).AsString().trimmed();
        c.reference = q->Fields(4).AsString().trimmed();
        c.trimestreId = q->Fields(5).IsNull() ? 0 : q->Fields(5).AsInteger();
        c.montantRealise = q->Fields(6).AsCurrency();
        c.montantTotal = q->Fields(7).AsCurrency();
        c.origine = q->Fields(8).AsString();
        c.exercice = q->Fields(9).IsNull() ? 0 : q->Fields(9).AsInteger();
        c.etablissementId = q->Fields(10).AsString();
        c.debiteur = q->Fields(11).AsString().trimmed();
        c.adresse1 = q->Fields(12).AsString().trimmed();
        c.adresse2 = q->Fields(13).AsString().trimmed();
        c.codePostal = q->Fields(14).AsString().trimmed();
        c.ville = q->Fields(15).AsString().trimmed();
        c.okPourPrelever = q->Fields(16).AsString();
        c.dateCreance = q->Fields(17).IsNull() ? QDate() : q->Fields(17).AsDate();
        c.debutPrelev = q->Fields(18).IsNull() ? QDate() : q->Fields(18).AsDate();
        // What the document's own stored lines counted is given back.
        if (ligneEditee && ligneEditee->CREANCE_ID() == c.creanceId) {
            // The stored amount is given back, not the typed one, because the base counted the
            // stored one. With 80 realised, of which 30 by this line, and a total of 100, the
            // window shows 50 counted elsewhere and 50 left. For the other receivables, the queued
            // lines are matched by number.
            c.montantRealise = c.montantRealise - ligneEditee->MontantInitial();
        } else {
            for (const auto& l : aSupprimer)
                if (l.NumeroCreance().trimmed() == c.numero) c.montantRealise = c.montantRealise - l.MontantInitial();
        }
        r.push_back(std::move(c));
    }
    return r;
}

std::vector<ElementListe> TdmLignesEncaissement::RechercherCompteLiaison(const QString& etablissementId, bool pourOrdre) {
    const bool agence = etablissementId == ctx_.agence;
    // An ordinary receipt binds the same code twice, so one statement serves both cases. DISTINCT
    // keeps an account single when it holds both codes of a "pour ordre" line.
    db::NamedValues v{{QStringLiteral("e"), etablissementId},
                      {QStringLiteral("a1"), agence ? QStringLiteral("ENCAG") : QStringLiteral("ENCET")},
                      {QStringLiteral("a2"), pourOrdre ? (agence ? QStringLiteral("TPAG") : QStringLiteral("TPET"))
                                                       : (agence ? QStringLiteral("ENCAG") : QStringLiteral("ENCET"))}};
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G "
        "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID IN (:a1, :a2) "
        "WHERE G.ETABLISSEMENT_ID = :e ORDER BY G.NUMERO"), v);
    std::vector<ElementListe> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    return r;
}

bool TdmLignesEncaissement::ControlerExistanceCreance(std::int64_t ligneId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // False for an account line as well as for an identifier which is not stored.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :l AND CREANCE_ID IS NOT NULL"),
                      {{QStringLiteral("l"), I(ligneId)}});
}

}  // namespace qor::ledrin::receipts
