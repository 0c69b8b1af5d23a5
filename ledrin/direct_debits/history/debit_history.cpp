/*
 * Shows the collections already drawn, from the tree of due dates down to one collection's detail,
 * and records, changes or cancels the reject of one of them. The reading methods keep to
 * collections with an amount above zero, and the lists spanning establishments are also limited to
 * those the user has access to. EnregistreRejet does the writing in one transaction: it reads the
 * collection, debtor and reject again under lock, moves the debtor's last collection, then handles
 * the money. An advance is taken back from the debtor with accounting entries, while any other
 * collection gives rise to a receivable. The reject's row keeps the ids of those entries or of
 * that receivable, and cancelling depends on them. Establishment settings are read once per code
 * and kept in etabs_.
 */
#include "ledrin/direct_debits/history/debit_history.h"

#include "framework/business_objects_receivables.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::history {

namespace {

// The messages contain accents, so the literals are decoded as UTF-8.
QString L(const char* s) { return QString::fromUtf8(s); }
// Gives ids the long long type that db::Value is built from here.
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }
// NULL and blanks both come back as an empty string, so callers test isEmpty() and cannot tell the
// two apart.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// The caller chooses what NULL becomes: 0 by default, or -1 where the line has to say that there
// is no reject or receivable. Tests on such ids are therefore written "> 0".
std::int64_t entier(db::Dataset& q, const char* nom, std::int64_t nul = 0) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? nul : f.AsLargeInt();
}
// NULL counts as zero, so a collection without an amount fails the "above zero" test in
// EnregistreRejet.
Currency montant(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? Currency() : f.AsCurrency();
}

// Logs a failed step as the history's warning, then lets it go up.
template <class F>
auto journalise(TdmMain& dm, const char* texteLog, F&& f) {
    // Returns whatever the step returns. On failure, "throw;" sends the same exception on with its
    // type intact, so the caller's handlers still see the original one.
    try {
        return f();
    } catch (const std::exception& e) {
        dm.Log('W', L("LEDR : ") + L(texteLog) + QString::fromUtf8(e.what()), QStringLiteral("TdmVisuHistoPrelevements"));
        throw;
    }
}

// Condition to append to a query that has ETABLISSEMENTS under the alias E and binds :u. A
// negative :u lifts the filter; the queries bind -1 when the context has no user.
const QString kAccede = QStringLiteral(
    "(:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u))");

// The due date is its establishment's latest with a collection, and a SEPA one.
const QString kDerniereEcheance = QStringLiteral(
    "EP.SEPA = 'O' AND NOT EXISTS (SELECT 1 FROM ECHEANCES_PRELEVEMENTS E2 JOIN PRELEVEMENTS P2 ON "
    "P2.ECHEANCE_PRELEVEMENT_ID = E2.ECHEANCE_PRELEVEMENT_ID AND P2.M_PRELEVE > 0 WHERE E2.ETABLISSEMENT_ID = "
    "EP.ETABLISSEMENT_ID AND E2.DATE_REGLEMENT > EP.DATE_REGLEMENT)");

}  // namespace

// The three levels of the tree are told apart by what is filled in: no establishment is the root,
// no valid date is an establishment, and otherwise it is a due date, such as "20/12/2018 Ajust"
// for an adjustment.
QString TNoeudPrelvt::Texte() const {
    if (etablissement.isEmpty()) return L("Prélèvements");
    if (!reglement.isValid()) return etablissement;
    return reglement.toString(QStringLiteral("dd/MM/yyyy")) + (ajustement ? QStringLiteral(" Ajust") : QString());
}

// "A" is a reject before the settlement date; any other value that is not empty is shown as after
// it. Empty means that the collection was not rejected.
QString LigneHistorique::LibelleRejet() const {
    if (rejet.isEmpty()) return QString();
    return rejet == QLatin1String("A") ? QStringLiteral("Avt DDR") : QStringLiteral("Aps DDR");
}

TdmVisuHistoPrelevements::TdmVisuHistoPrelevements(TdmMain& dm, const SessionContext& ctx)
    : dm_(dm), ctx_(ctx), run_(dm, ctx) {}

// Shortens a RUM for display by removing the first "++" and then the first occurrence of the ICS.
// With the ICS FR19ZZZ654321, FR19ZZZ65432120170901SRH00042W becomes 20170901SRH00042W. The result
// is no longer the mandate's reference and must not be used to look one up.
QString TdmVisuHistoPrelevements::RumAffichee(const QString& rum, const QString& ics) {
    QString r = rum;
    const int plus = r.indexOf(QStringLiteral("++"));
    if (plus >= 0) r.remove(plus, 2);
    // The ICS is empty when the establishment has none, and the RUM then keeps its full length.
    if (!ics.isEmpty()) {
        const int i = r.indexOf(ics);
        if (i >= 0) r.remove(i, ics.size());
    }
    return r;
}

// Returns a flat list, one node per due date with at least one collection above zero; the order by
// establishment and then latest date first lets a caller build the levels in a single pass.
std::vector<TNoeudPrelvt> TdmVisuHistoPrelevements::ConstruireArbre() {
    std::vector<TNoeudPrelvt> r;
    try {
        dm_.LectureCoherente([&] {
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT, E.PATRONYME, EP.AVANCE_AJUST, EP.SEPA FROM "
                               "ECHEANCES_PRELEVEMENTS EP JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = EP.ETABLISSEMENT_ID "
                               "WHERE E.COMPTA_GENE = 'O' AND ") +
                    kAccede +
                    QStringLiteral(" AND EXISTS (SELECT 1 FROM PRELEVEMENTS P WHERE P.ECHEANCE_PRELEVEMENT_ID = "
                                   "EP.ECHEANCE_PRELEVEMENT_ID AND P.M_PRELEVE > 0) ORDER BY EP.ETABLISSEMENT_ID, "
                                   "EP.DATE_REGLEMENT DESC, E.PATRONYME, EP.AVANCE_AJUST"),
                {{QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1}});
            for (q->First(); !q->Eof(); q->Next()) {
                TNoeudPrelvt n;
                n.etablissement = texte(*q, "ETABLISSEMENT_ID");
                n.reglement = q->FieldByName(QStringLiteral("DATE_REGLEMENT")).AsDate();
                n.nom = texte(*q, "PATRONYME");
                // Only "AJ" marks an adjustment; any other value, NULL included, leaves the plain
                // date as the node's text.
                n.ajustement = texte(*q, "AVANCE_AJUST") == QLatin1String("AJ");
                n.sepa = texte(*q, "SEPA") == QLatin1String("O");
                r.push_back(n);
            }
        });
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la création de l'arbre des prélèvements :") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHistoPrelevements.ConstruireArbre"));
        // Logged here for the context, then passed on: the caller gets the failure, never a
        // partial tree.
        throw;
    }
    return r;
}

// Sums the collections per establishment, date and kind, so an advance and an adjustment on the
// same day give two lines. An empty code binds :e = '' and covers every accessible establishment.
// `total` is the sum of the lines returned.
std::vector<SommeEcheance> TdmVisuHistoPrelevements::OuvrirSommes(const QString& etablissement, Currency& total) {
    std::vector<SommeEcheance> r;
    // Reset before the query, so that a caller reusing its variable does not add to an earlier
    // total.
    total = Currency();
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT, EP.AVANCE_AJUST, SUM(P.M_PRELEVE) AS MONTANT FROM "
                       "PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = "
                       "P.ECHEANCE_PRELEVEMENT_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = EP.ETABLISSEMENT_ID WHERE "
                       "P.M_PRELEVE > 0 AND E.COMPTA_GENE = 'O' AND (:e = '' OR EP.ETABLISSEMENT_ID = :e) AND ") +
            kAccede +
            QStringLiteral(" GROUP BY EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT, EP.AVANCE_AJUST ORDER BY EP.ETABLISSEMENT_ID, "
                           "EP.DATE_REGLEMENT DESC, EP.AVANCE_AJUST"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1}});
    for (q->First(); !q->Eof(); q->Next()) {
        SommeEcheance s{texte(*q, "ETABLISSEMENT_ID"), q->FieldByName(QStringLiteral("DATE_REGLEMENT")).AsDate(),
                        texte(*q, "AVANCE_AJUST"), montant(*q, "MONTANT")};
        total += s.montant;
        r.push_back(s);
    }
    return r;
}

// Lists the collections of one due date by debtor name, with their mandate and their reject if
// any. `rejetExiste` tells whether at least one line has a reject. It applies no access condition
// itself, unlike the tree and the sums.
std::vector<LigneHistorique> TdmVisuHistoPrelevements::OuvrirEcheance(const QString& etablissement, const QDate& reglement,
                                                                     Currency& total, bool& rejetExiste) {
    std::vector<LigneHistorique> r;
    total = Currency();
    rejetExiste = false;
    // Read once before the loop, since RumAffichee needs the same ICS for every line.
    const QString ics = etab(etablissement).ics;
    // A collection with a mandate shows the mandate's holder, IBAN and BIC; without one it shows
    // the holder, RIB and bank recorded on the collection itself. The LEFT JOINs on mandates and
    // rejects keep collections that have neither.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT P.PRELEVEMENT_ID, P.DEBITEUR_ID, P.MANDAT_SEPA_ID, P.M_PRELEVE, P.TYPE_SEQUENCE, D.NUMERO, D.NOM, D.PRENOM, "
            "IF(P.MANDAT_SEPA_ID IS NULL, P.TITULAIRE, M.TITULAIRE_COMPTE) AS TITULAIRE, "
            "IF(P.MANDAT_SEPA_ID IS NULL, P.RIB, M.IBAN) AS RIB_IBAN, IF(P.MANDAT_SEPA_ID IS NULL, P.DOMICILIATION, M.BIC) "
            "AS DOMI_BIC, M.RUM, R.REJET_PRELEVEMENT_ID, R.AVANT_APRES_DDR, R.CREANCE_ID, R.ANNULE_AVANCE_OK FROM "
            "PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID JOIN "
            "DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID "
            "LEFT JOIN REJETS_PRELEVEMENTS R ON R.PRELEVEMENT_ID = P.PRELEVEMENT_ID WHERE EP.ETABLISSEMENT_ID = :e AND "
            "EP.DATE_REGLEMENT = :d AND P.M_PRELEVE > 0 ORDER BY D.NOM, D.PRENOM, D.NUMERO"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("d"), reglement}});
    for (q->First(); !q->Eof(); q->Next()) {
        LigneHistorique l;
        l.prelevementId = entier(*q, "PRELEVEMENT_ID");
        l.debiteurId = entier(*q, "DEBITEUR_ID");
        l.mandatId = entier(*q, "MANDAT_SEPA_ID");
        l.montant = montant(*q, "M_PRELEVE");
        l.typeSequence = texte(*q, "TYPE_SEQUENCE");
        l.numero = texte(*q, "NUMERO");
        // Detail cuts this text again at its first " - ", so the separator has to stay the same in
        // both places.
        l.debiteur = l.numero + QStringLiteral(" - ") + texte(*q, "NOM") + QLatin1Char(' ') + texte(*q, "PRENOM");
        l.titulaire = texte(*q, "TITULAIRE");
        l.compte = texte(*q, "RIB_IBAN");
        l.domiciliation = texte(*q, "DOMI_BIC");
        const auto& rum = q->FieldByName(QStringLiteral("RUM"));
        l.rum = rum.IsNull() ? QString() : RumAffichee(rum.AsString().trimmed(), ics);
        // -1 stands for no reject, and likewise for no receivable two lines further down; the test
        // below counts only positive ids.
        l.rejetId = entier(*q, "REJET_PRELEVEMENT_ID", -1);
        l.rejet = texte(*q, "AVANT_APRES_DDR");
        l.creanceId = entier(*q, "CREANCE_ID", -1);
        l.annuleAvanceOk = texte(*q, "ANNULE_AVANCE_OK");
        if (l.rejetId > 0) rejetExiste = true;
        total += l.montant;
        r.push_back(l);
    }
    return r;
}

// Rejects are open only in the current financial year and on the establishment's latest SEPA due
// date with a collection. EnregistreRejet tests the same conditions again under lock, because this
// answer may be out of date by the time the user confirms.
bool TdmVisuHistoPrelevements::RejetsPossibles(const QString& etablissement, const QDate& reglement) {
    if (!ctx_.exerciceCourant) return false;
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS EP WHERE EP.ETABLISSEMENT_ID = :e AND "
                                     "EP.DATE_REGLEMENT = :d AND ") +
                          kDerniereEcheance,
                      {{QStringLiteral("e"), etablissement}, {QStringLiteral("d"), reglement}});
}

// Narrower than RejetsPossibles: a single collection marked REJET = 'O' on the due date is enough
// to refuse. enregistreAnnuleRejet sets that mark and clears it on cancellation, so cancelling
// every reject opens the way again.
bool TdmVisuHistoPrelevements::ReprisePossible(const QString& etablissement, const QDate& reglement) {
    if (!RejetsPossibles(etablissement, reglement)) return false;
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON "
                                      "EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID WHERE EP.ETABLISSEMENT_ID = :e "
                                      "AND EP.DATE_REGLEMENT = :d AND P.REJET = 'O'"),
                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("d"), reglement}});
}

// Completes a line of OuvrirEcheance into the detail shown for one collection. Only the launch
// date and the kind are read from the base; the rest is copied from the line, so it is as old as
// the list.
TDetailPrelvt TdmVisuHistoPrelevements::Detail(const QString& etablissement, const QDate& reglement,
                                               const LigneHistorique& ligne) {
    TDetailPrelvt d;
    d.etablissement = etablissement;
    d.nomEtablissement = etab(etablissement).patronyme;
    d.prelevementId = ligne.prelevementId;
    d.debiteurId = ligne.debiteurId;
    d.reglement = reglement;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT EP.DATE_LANCEMENT, EP.AVANCE_AJUST FROM PRELEVEMENTS P JOIN "
                                              "ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = "
                                              "P.ECHEANCE_PRELEVEMENT_ID WHERE P.PRELEVEMENT_ID = :p"),
                               {{QStringLiteral("p"), I(ligne.prelevementId)}});
    // With no row found, the launch date stays invalid and the kind empty, and the detail is still
    // returned.
    if (!q->IsEmpty()) {
        d.lancement = q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
        d.avanceAjust = texte(*q, "AVANCE_AJUST");
    }
    // Splits the label at the first " - ": "00042 - ARNAUD Jean" gives the number 00042 and the
    // name ARNAUD Jean, cut to 30 characters. A " - " further on stays in the name. Without any
    // separator the whole text is the number and the name is empty.
    const int sep = ligne.debiteur.indexOf(QStringLiteral(" - "));
    d.numeroDebiteur = sep >= 0 ? ligne.debiteur.left(sep) : ligne.debiteur;
    d.nomDebiteur = (sep >= 0 ? ligne.debiteur.mid(sep + 3) : QString()).left(30);
    d.titulaire = ligne.titulaire;
    d.montant = ligne.montant;
    d.etatAvant = ligne.rejet;
    d.rejetId = ligne.rejetId;
    d.creanceId = ligne.creanceId;
    d.annuleAvanceOk = ligne.annuleAvanceOk;
    // Only "R" is recurrent; every other value, empty included, is treated as "F". EnregistreRejet
    // applies the same rule.
    d.sequence = ligne.typeSequence == QLatin1String("R") ? QLatin1Char('R') : QLatin1Char('F');
    return d;
}

// Reads an establishment's settings on the first request and answers from etabs_ afterwards. A
// setting changed after that first read is not picked up here, and the reference returned points
// into the map, so it must not outlive this object.
const run::TEtabAPrelever& TdmVisuHistoPrelevements::etab(const QString& code) {
    auto it = etabs_.find(code);
    if (it == etabs_.end()) it = etabs_.emplace(code, run_.OuvrirEtabAPrelever(code)).first;
    return it->second;
}

// Balance left of the debtor's advances: those of earlier years plus those paid in, less what was
// used and released. For example 20 + 100 - 30 - 10 leaves 80. EnregistreRejet computes the same
// sum as SOLDE on a locked row.
Currency TdmVisuHistoPrelevements::GetAvanceDebiteur(std::int64_t debiteurId) {
    try {
        return db::ScalarCurrency(dm_.MyConnection(),
                                  QStringLiteral("SELECT AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE FROM DEBITEURS WHERE "
                                                 "DEBITEUR_ID = :d"),
                                  {{QStringLiteral("d"), I(debiteurId)}});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération du solde du débiteur :") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHistoPrelevements.GetAvanceDebiteur"));
        throw;
    }
}

// Compares the mandate of this collection with that of the debtor's last but one, and answers 'I'
// when the IBAN differs while the BIC is the same. All other cases give 'A': same IBAN, or another
// bank.
QChar TdmVisuHistoPrelevements::GetIndicateurCompte(std::int64_t debiteurId, std::int64_t prelevementId) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT M1.IBAN, M1.BIC, M2.IBAN AS IBAN2, M2.BIC AS BIC2 FROM DEBITEURS D JOIN PRELEVEMENTS P1 ON "
                       "P1.PRELEVEMENT_ID = :p JOIN MANDATS_SEPA M1 ON M1.MANDAT_SEPA_ID = P1.MANDAT_SEPA_ID JOIN "
                       "PRELEVEMENTS P2 ON P2.PRELEVEMENT_ID = D.PRELEVEMENT_AVDER_ID JOIN MANDATS_SEPA M2 ON "
                       "M2.MANDAT_SEPA_ID = P2.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = :d"),
        {{QStringLiteral("p"), I(prelevementId)}, {QStringLiteral("d"), I(debiteurId)}});
    // The joins need both collections and both mandates; a debtor without an earlier collection,
    // or one made without a mandate, gives no row and counts as 'A'.
    if (q->IsEmpty()) return QLatin1Char('A');
    const bool ibanChange = texte(*q, "IBAN") != texte(*q, "IBAN2");
    const bool memeBic = texte(*q, "BIC") == texte(*q, "BIC2");
    return ibanChange && memeBic ? QLatin1Char('I') : QLatin1Char('A');
}

// Sets or clears the reject mark and decides which collection counts as the debtor's last. `apres`
// is the state wanted, empty for a cancellation, and `avant` the one recorded until now, empty for
// a new reject. It opens no transaction: EnregistreRejet calls it inside its own.
void TdmVisuHistoPrelevements::enregistreAnnuleRejet(std::int64_t prelevementId, std::int64_t debiteurId, QChar sequence,
                                                     const QString& apres, const QString& avant) {
    try {
        // Three sets of values because the statements do not name the same parameters: the
        // collection alone, both, or the debtor alone.
        const db::NamedValues p{{QStringLiteral("p"), I(prelevementId)}};
        const db::NamedValues d{{QStringLiteral("p"), I(prelevementId)}, {QStringLiteral("d"), I(debiteurId)}};
        const db::NamedValues seul{{QStringLiteral("d"), I(debiteurId)}};
        const QString enArriere = QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = PRELEVEMENT_AVDER_ID WHERE "
                                                 "DEBITEUR_ID = :d");
        const QString surCeluiCi = QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = :p WHERE DEBITEUR_ID = :d");
        // Cancellation: the collection is valid again, so it becomes the debtor's last one
        // whichever reject it had.
        if (apres.isEmpty()) {
            db::Run(dm_.MyConnection(), QStringLiteral("UPDATE PRELEVEMENTS SET REJET = NULL WHERE PRELEVEMENT_ID = :p"), p);
            db::Run(dm_.MyConnection(), surCeluiCi, d);
            return;
        }
        // The account is compared only for a recurrent collection; a first one has no use for it
        // and takes 'A' without a query.
        const QChar indicateur = sequence == QLatin1Char('R') ? GetIndicateurCompte(debiteurId, prelevementId) : QLatin1Char('A');
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE PRELEVEMENTS SET REJET = 'O' WHERE PRELEVEMENT_ID = :p"), p);
        if (apres == QLatin1String("P")) {
            // A recurrent collection whose IBAN changed at the same bank since the one before last is
            // presented again as from that one.
            if (sequence == QLatin1Char('R') && indicateur == QLatin1Char('I'))
                db::Run(dm_.MyConnection(), enArriere, seul);
            else
                db::Run(dm_.MyConnection(), surCeluiCi, d);
        } else if (avant != QLatin1String("A")) {
            // Rejected before the settlement date, the collection never took place for the debtor,
            // so his last one becomes the one before. If the reject was already "A" the step back
            // has been made, and nothing is written.
            db::Run(dm_.MyConnection(), enArriere, seul);
        }
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDR : Erreur lors de la mise à jour du prélèvement et du débiteur : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHistoPrelevements.EnregistreAnnuleRejet"));
        // The user gets one general message; the database's own text is kept only in the log entry
        // above.
        throw EQorError(L("Erreur lors l'enregistrement ou de l'annulation d'un rejet."));
    }
}

// Takes from or adds to one of the two columns of the debtor's advances. A launch before the
// current financial year goes to AVANCES_EX_ANT, any other to VERSE: in 2019, a launch of 10 June
// 2018 touches the first. An invalid launch date counts as the current year.
void TdmVisuHistoPrelevements::modificationAvanceDebiteur(bool soustraire, std::int64_t debiteurId, Currency m,
                                                          const QDate& lancement) {
    const bool exAnt = lancement.isValid() && lancement.year() < ctx_.anneeExercice;
    const QString colonne = exAnt ? QStringLiteral("AVANCES_EX_ANT") : QStringLiteral("VERSE");
    try {
        // The column and the sign are put in the text because they cannot be bound; both come from
        // the fixed choices above, while the amount and the id are bound.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE DEBITEURS SET %1 = %1 %2 :m WHERE DEBITEUR_ID = :d")
                    .arg(colonne, soustraire ? QStringLiteral("-") : QStringLiteral("+")),
                {{QStringLiteral("m"), m}, {QStringLiteral("d"), I(debiteurId)}});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la modification de l'avance du débiteur :") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHistoPrelevements.ModificationAvanceDebiteur"));
        throw;
    }
}

// Writes the entries that take an advance back and returns the id of the establishment's own;
// `depot` receives the id of the depositor's, or 0 when there is none. Called with a negative
// amount it writes the reverse of a reject, which is how a cancellation uses it.
std::int64_t TdmVisuHistoPrelevements::ecrituresRejet(const run::TEtabAPrelever& e, Currency m, const QString& libelle,
                                                      std::int64_t& depot) {
    depot = 0;
    // The establishment deposits for itself: a single entry, debiting the advances and crediting
    // the collections.
    if (e.remettantCode.isEmpty() || e.remettantCode == e.code)
        return run_.GenereEcriture(e.code, e.compteAvance, e.comptePrelevement, m, libelle);
    // Another establishment makes the deposit, so the movement is split in two. The depositor
    // debits the liaison account and credits collections; the establishment debits advances and
    // credits the account found under TRSRV. ecritureSubsiste is later called with these same
    // pairs, so a change here has to be made there.
    depot = run_.GenereEcriture(e.remettantCode, e.compteLiaison, e.comptePrelevement, m, libelle);
    return run_.GenereEcriture(e.code, e.compteAvance, run_.GetCompteIdFonction(QStringLiteral("TRSRV"), e.code), m, libelle);
}

// Tells whether an entry still has a debit of exactly this amount on the one account and a credit
// of it on the other. The two may be on different lines, and additional lines do not matter.
bool TdmVisuHistoPrelevements::ecritureSubsiste(std::int64_t ecriture, std::int64_t compteDebit, std::int64_t compteCredit,
                                                Currency m) {
    // A NULL id was read as 0: no entry was recorded, so there is nothing to reverse.
    if (ecriture <= 0) return false;
    // Locked: the draft cannot be deleted or changed while its reject is cancelled.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_CG_ID, DEBIT, CREDIT FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :e "
                                              "FOR UPDATE"),
                               {{QStringLiteral("e"), I(ecriture)}});
    bool debit = false, credit = false;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t compte = entier(*q, "COMPTE_CG_ID");
        if (compte == compteDebit && montant(*q, "DEBIT") == m) debit = true;
        if (compte == compteCredit && montant(*q, "CREDIT") == m) credit = true;
    }
    // An entry deleted since has no lines, leaves both false and so does not stand.
    return debit && credit;
}

// Records, changes or cancels the reject of one collection. Every refusal returns a warning before
// the first write and leaves `enregistre` unset, whereas a warning after that point, such as an
// advance already used, comes with a recorded result. Callers therefore have to look at
// `enregistre` and not at the kind of message. Errors are logged and thrown on.
TMsgRejet TdmVisuHistoPrelevements::EnregistreRejet(ModeRejet mode, std::int64_t prelevementId, const QString& etatApres,
                                                    const std::function<void()>& avantValidation) {
    TMsgRejet msg;
    try {
        TransactionGuard trans(dm_);
        // The collection, its due date and its debtor, read again under lock: a second user entering a
        // reject of the same collection waits here, then finds the first one's.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT P.DEBITEUR_ID, P.M_PRELEVE, P.TYPE_SEQUENCE, P.MANDAT_SEPA_ID, P.TITULAIRE AS P_TITULAIRE, "
                           "EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT, EP.DATE_LANCEMENT, EP.AVANCE_AJUST, (") +
                kDerniereEcheance +
                QStringLiteral(") AS MODIFIABLE FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID "
                               "= P.ECHEANCE_PRELEVEMENT_ID WHERE P.PRELEVEMENT_ID = :p FOR UPDATE"),
            {{QStringLiteral("p"), I(prelevementId)}});
        // The conditions of RejetsPossibles again, this time on the locked row: another due date
        // may have been collected since the list was shown.
        if (q->IsEmpty() || montant(*q, "M_PRELEVE") <= Currency() || entier(*q, "MODIFIABLE") == 0 || !ctx_.exerciceCourant) {
            msg.genre = TMsgRejet::Avertissement;
            msg.texte = L("Seuls les prélèvements de la dernière échéance SEPA de l'établissement peuvent être rejetés.");
            return msg;
        }
        const std::int64_t debiteurId = entier(*q, "DEBITEUR_ID");
        const Currency a = montant(*q, "M_PRELEVE");
        const QChar sequence = texte(*q, "TYPE_SEQUENCE") == QLatin1String("R") ? QLatin1Char('R') : QLatin1Char('F');
        const QString code = texte(*q, "ETABLISSEMENT_ID");
        const QDate lancement = q->FieldByName(QStringLiteral("DATE_LANCEMENT")).IsNull()
                                    ? QDate()
                                    : q->FieldByName(QStringLiteral("DATE_LANCEMENT")).AsDate();
        const bool avance = texte(*q, "AVANCE_AJUST") == QLatin1String("AV");
        // 0 when the collection was made without a mandate; the holder recorded on the collection
        // is then kept.
        const std::int64_t mandat = entier(*q, "MANDAT_SEPA_ID");
        QString titulaire = texte(*q, "P_TITULAIRE");
        if (mandat > 0)
            titulaire = db::ScalarString(dm_.MyConnection(),
                                         QStringLiteral("SELECT TITULAIRE_COMPTE FROM MANDATS_SEPA WHERE MANDAT_SEPA_ID = :m"),
                                         {{QStringLiteral("m"), I(mandat)}});
        // Checked before any write, because the entries and the receivable below use these
        // accounts.
        if (!run_.ComptesPrelevementRenseignes(code)) {
            msg.genre = TMsgRejet::Avertissement;
            msg.texte = L("Traitement impossible. Vous devez renseigner les zones 'Prélèvements', 'Rejets' et "
                          "'Remboursements'\r\ndans l'onglet prélèvement des paramètres de l'établissement.");
            return msg;
        }
        // Locks the debtor's row, so the balance compared further down cannot change before the
        // advance is taken from it.
        auto d = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT NOM, PRENOM, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, AVANCES_EX_ANT, "
                                                  "AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE AS SOLDE, VERSE FROM DEBITEURS WHERE "
                                                  "DEBITEUR_ID = :d FOR UPDATE"),
                                   {{QStringLiteral("d"), I(debiteurId)}});
        // Read after the collection's lock was obtained: a user who had to wait sees here the
        // reject entered or cancelled by the first one.
        auto r = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT REJET_PRELEVEMENT_ID, AVANT_APRES_DDR, CREANCE_ID, ANNULE_AVANCE_OK, "
                                                  "ECRITURE_ID, ECRITURE_DEPOT_ID FROM REJETS_PRELEVEMENTS WHERE PRELEVEMENT_ID "
                                                  "= :p FOR UPDATE"),
                                   {{QStringLiteral("p"), I(prelevementId)}});
        const bool rejete = !r->IsEmpty();
        // The mode was chosen on a screen that may be out of date. A new reject needs that none
        // exists; a change or a cancellation needs one.
        if (mode == ModeRejet::Rejet && rejete) {
            msg.genre = TMsgRejet::Avertissement;
            msg.texte = L("Ce prélèvement a déjà été rejeté par un autre utilisateur.");
            return msg;
        }
        if (mode != ModeRejet::Rejet && !rejete) {
            msg.genre = TMsgRejet::Avertissement;
            msg.texte = L("Le rejet de ce prélèvement a été annulé par un autre utilisateur.");
            return msg;
        }
        // The state passed in is ignored for a cancellation: empty is how enregistreAnnuleRejet
        // recognises one.
        const QString apres = mode == ModeRejet::Annulation ? QString() : etatApres;
        if (mode != ModeRejet::Annulation && apres != QLatin1String("A") && apres != QLatin1String("P"))
            throw EQorError(L("Choisissez si le prélèvement a été rejeté avant ou après la date de règlement."));
        const QString avant = rejete ? texte(*r, "AVANT_APRES_DDR") : QString();
        const std::int64_t rejetId = rejete ? entier(*r, "REJET_PRELEVEMENT_ID") : 0;
        const run::TEtabAPrelever& e = etab(code);

        // Done first for the three modes, since it needs both the previous state and the new one;
        // after this only the reject's row and the money remain.
        enregistreAnnuleRejet(prelevementId, debiteurId, sequence, apres, avant);

        // Moving from before to after the settlement date, or back, changes only the recorded
        // state. The advance taken back or the receivable created with the reject stays as it is.
        if (mode == ModeRejet::Modification) {
            journalise(dm_, "Echec à la modification d'un rejet\r", [&] {
                return db::Run(dm_.MyConnection(),
                               QStringLiteral("UPDATE REJETS_PRELEVEMENTS SET AVANT_APRES_DDR = :a WHERE REJET_PRELEVEMENT_ID = :r"),
                               {{QStringLiteral("a"), apres}, {QStringLiteral("r"), I(rejetId)}});
            });
            msg.genre = TMsgRejet::Information;
            msg.texte = L("Rejet modifié.");
        } else if (mode == ModeRejet::Rejet) {
            // The id is taken beforehand because the updates below use it to complete the row with
            // the entries or the receivable.
            const std::int64_t nouveau = dm_.GetNewId();
            journalise(dm_, "Echec à la création d'un rejet dans la table REJETS_PRELEVEMENTS\r", [&] {
                return db::Run(dm_.MyConnection(),
                               QStringLiteral("INSERT INTO REJETS_PRELEVEMENTS (REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, "
                                              "AVANT_APRES_DDR) VALUES (:r, :p, :a)"),
                               {{QStringLiteral("r"), I(nouveau)}, {QStringLiteral("p"), I(prelevementId)},
                                {QStringLiteral("a"), apres}});
            });
            if (avance) {
                // Taken back from the column the run put it in, never beyond what is left of it.
                const bool exAnt = lancement.isValid() && lancement.year() < ctx_.anneeExercice;
                const Currency colonne = exAnt ? montant(*d, "AVANCES_EX_ANT") : montant(*d, "VERSE");
                // Both limits count. With 65.50 to take back, a column at 100 and a balance of 40,
                // the money has partly been used, so nothing is taken. The balance may also be
                // sufficient while this column alone is not.
                if (a > montant(*d, "SOLDE") || a > colonne) {
                    // The reject is kept without its money side. The 'N' is read on cancellation,
                    // which then gives nothing back.
                    db::Run(dm_.MyConnection(),
                            QStringLiteral("UPDATE REJETS_PRELEVEMENTS SET ANNULE_AVANCE_OK = 'N' WHERE REJET_PRELEVEMENT_ID = :r"),
                            {{QStringLiteral("r"), I(nouveau)}});
                    msg.genre = TMsgRejet::Avertissement;
                    msg.texte = L("Rejet enregistré, cependant l'avance correspondante a déjà été utilisée : son annulation "
                                  "automatique n'est pas possible.");
                } else {
                    modificationAvanceDebiteur(true, debiteurId, a, lancement);
                    std::int64_t depot = 0;
                    // "PA rej " has 7 characters, so 23 of the holder's name bring the label to 30
                    // at most.
                    const std::int64_t ecriture = ecrituresRejet(e, a, QStringLiteral("PA rej ") + titulaire.left(23), depot);
                    // 'O' and the ids of the entries are what a later cancellation relies on to
                    // find them and give the advance back. The depositor's id stays NULL when
                    // there was a single entry.
                    db::Run(dm_.MyConnection(),
                            QStringLiteral("UPDATE REJETS_PRELEVEMENTS SET ANNULE_AVANCE_OK = 'O', ECRITURE_ID = :e, "
                                           "ECRITURE_DEPOT_ID = :ed WHERE REJET_PRELEVEMENT_ID = :r"),
                            {{QStringLiteral("e"), I(ecriture)},
                             {QStringLiteral("ed"), depot > 0 ? I(depot) : db::Value()},
                             {QStringLiteral("r"), I(nouveau)}});
                    msg.genre = TMsgRejet::Information;
                    msg.texte = L("Rejet enregistré : l'avance correspondante a été annulée");
                }
            } else {
                // The receivable of the amount rejected, numbered in the receivables' own series (its top
                // locked until the commit; the next number when another took this one).
                receivables::TdmCreances creances(dm_, ctx_);
                QString cible = code;
                // An establishment of structure type 3 listed in SACD_SANS_PJ has its receivable
                // created under the establishment linked to it; without such a row the
                // collection's own establishment is used.
                const QString porteur = db::ScalarString(
                    dm_.MyConnection(),
                    QStringLiteral("SELECT S.ETABLISSEMENT_ID FROM SACD_SANS_PJ S JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID "
                                   "= S.SACD_ID WHERE S.SACD_ID = :e AND E.TYPE_STRUCTURE = 3"),
                    {{QStringLiteral("e"), code}});
                if (!porteur.trimmed().isEmpty()) cible = porteur.trimmed();
                const int trimestre = creances.TrimestreDe(ctx_.dateTravail);
                std::int64_t creance = 0;
                QString numero;
                // Five tries at most, from 0 to 4: each duplicate reads the last number again and
                // takes the next one, and the fifth passes the error on. Errors other than a
                // duplicate key leave the loop at once.
                for (int essai = 0;; ++essai) {
                    const int n = creances.DernierNoSaisi() + 1;
                    numero = receivables::TdmCreances::NumeroCreance(ctx_.anneeExercice, e.lettreEncaissements,
                                                                     QStringLiteral("1"), n, trimestre);
                    try {
                        creance = creances.InsertCreance(numero, QStringLiteral("1"), n, QString(), cible);
                        break;
                    } catch (const db::DbDuplicateKey&) {
                        if (essai >= 4) throw;
                    }
                }
                // The receivable's first version carries the amount rejected and a copy of the
                // debtor's name and address as they are now.
                TVersionCreance v;
                v.SetCreanceID(creance);
                v.SetCompteCGID(e.compteRejet);
                v.SetMontantTotal(a);
                v.SetReference(L("Prélèvement rejeté"));
                v.SetDebiteur(texte(*d, "NOM") + QLatin1Char(' ') + texte(*d, "PRENOM"));
                v.SetAdresse1(texte(*d, "ADRESSE_1"));
                v.SetAdresse2(texte(*d, "ADRESSE_2"));
                v.SetCodePostal(texte(*d, "CODE_POSTAL"));
                v.SetVille(texte(*d, "VILLE"));
                // Version 1, neither cancelled nor archived: the state the cancellation looks for
                // when it searches for the current version.
                v.SetNoVersion(1);
                v.SetAnnulee(QStringLiteral("N"));
                v.SetArchive(QStringLiteral("N"));
                v.SetDateVersion(ctx_.dateTravail);
                v.SetConstatation(-1);
                creances.InsertVersionCreance(v);
                // Links the receivable to the reject; without this id a cancellation would find
                // nothing to cancel and answer that the receivable is settled.
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE REJETS_PRELEVEMENTS SET CREANCE_ID = :c WHERE REJET_PRELEVEMENT_ID = :r"),
                        {{QStringLiteral("c"), I(creance)}, {QStringLiteral("r"), I(nouveau)}});
                msg.genre = TMsgRejet::Information;
                msg.texte = L("Rejet enregistré : la créance correspondante a été générée : ") + numero;
            }
        } else {
            if (avance) {
                const std::int64_t ecriture = entier(*r, "ECRITURE_ID"), depot = entier(*r, "ECRITURE_DEPOT_ID");
                // The same test as in ecrituresRejet, so that the number of entries looked for
                // matches the number written.
                const bool autreDepot = !e.remettantCode.isEmpty() && e.remettantCode != e.code;
                // Restored only while the reject's own entries still stand as they were written.
                bool restituable = texte(*r, "ANNULE_AVANCE_OK") == QLatin1String("O");
                // With a separate depositor both entries have to stand: one of the two changed or
                // deleted is enough to give nothing back.
                if (restituable)
                    restituable = autreDepot ? ecritureSubsiste(ecriture, e.compteAvance,
                                                                run_.GetCompteIdFonction(QStringLiteral("TRSRV"), e.code), a) &&
                                                   ecritureSubsiste(depot, e.compteLiaison, e.comptePrelevement, a)
                                             : ecritureSubsiste(ecriture, e.compteAvance, e.comptePrelevement, a);
                if (restituable) {
                    // The advance returns to the debtor and the entries are written again with the
                    // opposite amount; the original ones are kept. The depositor's new id is not
                    // stored, as the reject's row is deleted below.
                    modificationAvanceDebiteur(false, debiteurId, a, lancement);
                    std::int64_t autre = 0;
                    ecrituresRejet(e, -a, QStringLiteral("ANNULATION REJET PRELEV AVANCE"), autre);
                    msg.genre = TMsgRejet::Information;
                    msg.texte = L("Annulation enregistrée : l'avance correspondante a été restituée");
                } else {
                    msg.genre = TMsgRejet::Avertissement;
                    msg.texte = L("Restitution automatique de l'avance impossible ");
                }
            } else {
                const std::int64_t creance = entier(*r, "CREANCE_ID");
                // Cancellable while its current version stands and it is not wholly collected: read under
                // lock so that a receipt entered meanwhile is seen.
                auto c = db::OpenStatement(
                    dm_.MyConnection(),
                    QStringLiteral("SELECT V.VERSION_CREANCE_ID FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = "
                                   "C.CREANCE_ID WHERE C.CREANCE_ID = :c AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' AND "
                                   "(C.MONTANT_REALISE <> V.MONTANT_TOTAL OR EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS LE "
                                   "WHERE LE.CREANCE_ID = C.CREANCE_ID AND LE.VERSION_CREANCE_ID IS NULL)) FOR UPDATE"),
                    {{QStringLiteral("c"), I(creance)}});
                // No linked receivable, or no version left that can be cancelled. The receivable
                // is left alone, but the reject itself is still removed below.
                if (creance <= 0 || c->IsEmpty()) {
                    msg.genre = TMsgRejet::Avertissement;
                    msg.texte = L("La créance correspondant au rejet est soldée : sa suppression est impossible.");
                } else {
                    receivables::TdmCreances creances(dm_, ctx_);
                    TVersionCreance v;
                    v.SetVersionCreanceID(entier(*c, "VERSION_CREANCE_ID"));
                    // The current version has to be found again and archived before the next is
                    // inserted, which would otherwise leave two unarchived ones. A failure of
                    // either step is raised as a concurrent change and abandons the whole
                    // operation.
                    if (!creances.RechercheVersionCreance(v) || !creances.ArchiveVersionCreance(v.VERSION_CREANCE_ID()))
                        throw EConcurrence();
                    // The receivable is not deleted: a copy of its last version, with the next
                    // number and marked cancelled, becomes the current one. Version 1 is archived,
                    // for example, and version 2 carries the cancellation.
                    v.SetAnnulee(QStringLiteral("O"));
                    v.SetArchive(QStringLiteral("N"));
                    v.SetNoVersion(v.NO_VERSION() + 1);
                    v.SetDateVersion(ctx_.dateTravail);
                    v.SetReceptionID(std::nullopt);
                    creances.InsertVersionCreance(v);
                    msg.genre = TMsgRejet::Information;
                    msg.texte = L("Annulation du rejet enregistrée : la créance correspondante a été supprimée");
                }
            }
            // Comes last in the cancellation, after its entry and receivable ids have served. From
            // here the collection may be rejected anew.
            journalise(dm_, "Echec à la suppression du rejet du prélèvement\r", [&] {
                return db::Run(dm_.MyConnection(),
                               QStringLiteral("DELETE FROM REJETS_PRELEVEMENTS WHERE REJET_PRELEVEMENT_ID = :r"),
                               {{QStringLiteral("r"), I(rejetId)}});
            });
        }
        // The caller's hook runs with all the writes done but not committed; if it throws, Commit
        // is not reached and the error goes up.
        if (avantValidation) avantValidation();
        trans.Commit();
        // Set only after the commit, so a true value means that the changes are in the base.
        msg.enregistre = true;
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur globale dans l'enregistrement du rejet"), QString::fromUtf8(e.what()));
        throw;
    }
    return msg;
}

}  // namespace qor::ledrin::direct_debits::history
