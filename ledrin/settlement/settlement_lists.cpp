// The other payments of a settlement: what neither the bank file nor the bank slips carry.
#include "framework/main_data_module.h"
#include "ledrin/settlement/sepa_transfer_file.h"
#include "ledrin/settlement/settlements.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::settlement {

namespace {

// Builds the SQL for the payments of a settlement that are listed beside the bank file, runs it
// and turns each row into a plain record. A negative settlement number selects validated payments
// still waiting on a deposit account; any other number selects the payments of that settlement.
// Query text and bound values are derived from the same choices, so a placeholder and its value
// must be added or removed together. Three lists share one method driven by a class number, while
// the other payments have a query of their own. Both log a database error and throw it again, so
// no partial list is returned.
QString L(const char* s) { return QString::fromUtf8(s); }
// A null column gives a null string, and blanks are cut on both sides so that later comparisons
// see the bare value. The index counts from zero, whereas the ORDER BY clauses below count columns
// from one.
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }

}  // namespace

// Joins three selects, one per payment table, into a single list. The sign of the settlement
// number decides the mode: -1 asks for waiting payments of the deposit account, while 0 or more
// asks for that settlement and leaves the deposit account unused.
std::vector<TAutrePaiement> TdmReglement::SelectAutresPaiements(int compteDepot, std::int64_t reglement, bool fichier) {
    const bool enAttente = reglement < 0;
    // The alias passed in replaces each %1, so one rule serves the three payment tables. In the
    // waiting mode it also reads alias e, which means that the establishment join must be present
    // in each select that uses it.
    const auto condition = [&](const QString& t) {
        return enAttente ? QStringLiteral("e.COMPTE_DEPOT_ID = :cd AND %1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID "
                                          "IS NULL AND %1.DIFFERER = 'N' ")
                               .arg(t)
                         : QStringLiteral("%1.REGLEMENT_ID = :r ").arg(t);
    };
    // Relies on the payment account being joined under the alias c in each of the three selects.
    // EXISTS is used as a test and not as a join, so an account holding the function through
    // several rows does not multiply its payments.
    const QString fonction = QStringLiteral(
        "EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = "
        ":f) ");
    // Supplies the aliases p and e that the column lists and the waiting condition read, whatever
    // the payment table is.
    const QString source = QStringLiteral(
        "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
        "p.ETABLISSEMENT_ID ");
    // The recipient is an outer join, so a line of type 'D' whose recipient row is missing still
    // comes out, with a null name that texte() turns into an empty one.
    const QString payee = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.RAISON_SOCIALE, b.RAISON_SOCIALE)");
    const QString classe2 = QStringLiteral("(mp.CLASSEMENT_SUR_PLACE = 2 OR mp.CLASSEMENT_EXTERNE = 2)");
    // Null is turned into 'N' because this test is also used negated. With a bare comparison, a
    // null flag would make both the test and its NOT unknown, and the line would match neither
    // branch of the OR.
    const QString reconstitution = QStringLiteral("COALESCE(o.RECONSTITUTION_AVANCE, 'N') = 'O'");
    // Internal lines: of a mode of class 2, or a replenishment without bank account of its own.
    const QString internes =
        QStringLiteral("SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(l.REFERENCE, ''), '', l.MONTANT, ") +
        payee.arg(QStringLiteral("l")) +
        QStringLiteral(", p.ORIGINE_ID, COALESCE(l.BIC, ''), COALESCE(l.IBAN, ''), l.LIGNE_PAIEMENT_ID FROM "
                       "LIGNES_PAIEMENTS l ") +
        source.arg(QStringLiteral("l")) +
        QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                       "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                       "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, "
                       "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS "
                       "NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o "
                       "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
                       "l.COMPTE_CG_ID LEFT JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = l.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("l")) +
        (enAttente ? QStringLiteral("AND l.REGLEMENT = 'O' ") : QString()) +
        QStringLiteral("AND l.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND ((NOT %1 AND %2) OR (%1 AND %3))")
            .arg(reconstitution, classe2,
                 enAttente ? QStringLiteral("l.TYPE_DESTINATAIRE_ID = 'B' AND COALESCE(l.IBAN, '') = '' AND "
                                            "COALESCE(l.RIB, '') = ''")
                           : QStringLiteral("l.MODE_PAIEMENT_ID IS NULL"));
    // UNION ALL keeps rows that are equal in all columns; a plain UNION would merge two identical
    // payments and lower the total. The mode is an inner join here because the class 2 test needs
    // one. The tenth column is the payment's id, while the internal select gives the line's id, so
    // keys from the two selects can coincide.
    const QString manuels =
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(m.REFERENCE, ''), '', m.MONTANT, ") +
        payee.arg(QStringLiteral("m")) +
        QStringLiteral(", p.ORIGINE_ID, COALESCE(m.BIC, ''), COALESCE(m.IBAN, ''), m.PAIEMENT_ID FROM PAIEMENTS_MANUELS m ") +
        source.arg(QStringLiteral("m")) +
        QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                       "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID JOIN "
                       "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID JOIN MODES_PAIEMENTS mp ON "
                       "mp.MODE_PAIEMENT_ID = m.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("m")) +
        QStringLiteral("AND m.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND ") + classe2;
    // External payments hold the payee's name themselves, so no beneficiary table is joined. This
    // is the select that fills the fourth column, the second reference; the other two put an empty
    // text there to keep the columns aligned. Cancelled payments are filtered while waiting, but
    // not when an existing settlement is read back.
    const QString externes =
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(x.REFERENCE_1, ''), "
                       "COALESCE(x.REFERENCE_2, ''), x.MONTANT, COALESCE(x.DESTINATAIRE, ''), p.ORIGINE_ID, "
                       "COALESCE(x.BIC, ''), COALESCE(x.IBAN, ''), x.PAIEMENT_ID FROM PAIEMENTS_EXTERNES x ") +
        source.arg(QStringLiteral("x")) + QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("x")) +
        (enAttente ? QStringLiteral("AND x.ANNULE = 'N' AND x.TYPE_DESTINATAIRE_ID <> 'O' ") : QString()) +
        QStringLiteral("AND COALESCE(x.RIB, '') = '' AND COALESCE(x.IBAN, '') = ''");
    // The name f occurs in all three selects but is bound once. The value follows the output:
    // payments made by file and payments made on paper are drawn on accounts of different
    // functions.
    db::NamedValues v{{QStringLiteral("f"), fichier ? QStringLiteral("PMECR") : QStringLiteral("RGLMT")}};
    // Just one of the two values is bound, because the condition built above names either :cd or
    // :r, never both.
    if (enAttente)
        v.push_back({QStringLiteral("cd"), compteDepot});
    else
        v.push_back({QStringLiteral("r"), static_cast<long long>(reglement)});
    std::vector<TAutrePaiement> r;
    try {
        // Sorted by reference, then amount, then key, which gives a repeatable order when
        // reference and amount are equal. The positions refer to the select list, so a column
        // inserted before the tenth shifts them.
        auto q = db::OpenStatement(dm_.MyConnection(), internes + manuels + externes + QStringLiteral(" ORDER BY 3, 5, 10"),
                                   v);
        // Fields are read by position: index 4 is the fifth column of each select, the amount. A
        // change of column order has to be made in the three selects and in this loop together.
        for (q->First(); !q->Eof(); q->Next()) {
            TAutrePaiement a;
            a.etablissementId = texte(*q, 0);
            a.patronyme = texte(*q, 1);
            a.reference = texte(*q, 2);
            a.reference2 = texte(*q, 3);
            a.montant = q->Fields(4).AsCurrency();
            a.beneficiaire = texte(*q, 5);
            a.origine = texte(*q, 6);
            a.bic = texte(*q, 7);
            a.iban = texte(*q, 8);
            a.cle = q->Fields(9).AsLargeInt();
            r.push_back(a);
        }
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la sélection des paiements disquette : ") + e.text(),
                QStringLiteral("TdmReglement.selectPaiementsDisquette"));
        throw;
    }
    return r;
}

}  // namespace qor::ledrin::settlement

namespace qor::ledrin::settlement {

namespace {

// The lists beside the bank file. `classe` > 0: the payments of a mode of that class, never one the
// bank file or the paper orders carry (a bank payment of RIB given and of a transfer class, or a
// replenishment with a RIB); 0: every payment on an account of function "PMTD" without the mode's
// function. Columns: establishment, name, reference, amount, RIB, payee, origin, the payment
// account's id, number and label, beneficiary, key, mode label, BIC, IBAN.
// `fichierSepa`: the SEPA file pays every line of a mode that is not Treasury cheque, cash or abroad
// on both sides, and every replenishment with an IBAN; none of them is listed beside it.
QString selectionListe(int classe, bool enAttente, bool externes, bool fichierSepa) {
    // Waiting payments are tied to the deposit account through their establishment, and must be
    // validated, not deferred and not yet attached to a settlement. Once a settlement number is
    // given, that link alone decides.
    const auto condition = [&](const QString& t) {
        return enAttente ? QStringLiteral("e.COMPTE_DEPOT_ID = :cd AND %1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID "
                                          "IS NULL AND %1.DIFFERER = 'N' ")
                               .arg(t)
                         : QStringLiteral("%1.REGLEMENT_ID = :r ").arg(t);
    };
    // Both forms contain :f, so the caller binds it whatever the class. For class 0 it has the
    // reverse role: an account that also holds the function named by :f is left out.
    const QString fonction = classe > 0
                                 ? QStringLiteral("EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = "
                                                  "c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = :f) ")
                                 : QStringLiteral("EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = "
                                                  "c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = 'PMTD') AND NOT EXISTS "
                                                  "(SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = "
                                                  "c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = :f) ");
    const QString source = QStringLiteral(
        "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
        "p.ETABLISSEMENT_ID ");
    const QString payee = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.RAISON_SOCIALE, b.RAISON_SOCIALE)");
    // One matching side is enough: a mode of 8 on site and 1 outside belongs to the class 8 list.
    // The placeholder :classe exists in the text for a positive class alone, and the caller binds
    // it on the same condition.
    const QString classee = QStringLiteral("(mp.CLASSEMENT_SUR_PLACE = :classe OR mp.CLASSEMENT_EXTERNE = :classe) ");
    // Used to drop payments that have a RIB. For class 8, a mode of 8 on site and 1 outside passes
    // the class test, but with a RIB filled in it is removed here; without a RIB it stays listed.
    const QString virement = QStringLiteral(
        "(mp.CLASSEMENT_SUR_PLACE IN (1, 5, 6, 98) OR mp.CLASSEMENT_EXTERNE IN (1, 5, 6, 98))");
    // Both sides must hold the same number. A mode of 99 and 99 stays in the list when the SEPA
    // file is in use, while 99 and 1 is left to that file.
    const QString horsFichierSepa = QStringLiteral(
        "((mp.CLASSEMENT_SUR_PLACE = 8 AND mp.CLASSEMENT_EXTERNE = 8) OR (mp.CLASSEMENT_SUR_PLACE = 2 AND "
        "mp.CLASSEMENT_EXTERNE = 2) OR (mp.CLASSEMENT_SUR_PLACE = 99 AND mp.CLASSEMENT_EXTERNE = 99))");
    // The class 0 list keeps its rows whatever the SEPA setting, since it is chosen by account
    // function and not by mode.
    const bool sepa = classe > 0 && fichierSepa;
    // The five placeholders are the table alias, its reference column, the payee, the beneficiary
    // and the key column. They are filled in one call, so text put in for one is not scanned again
    // for another. The fifteen columns must stay in the order that TdmReglement::liste reads.
    const QString colonnes = QStringLiteral(
        "SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(%1.%2, ''), %1.MONTANT, COALESCE(%1.RIB, ''), %3, "
        "p.ORIGINE_ID, c.COMPTE_CG_ID, c.NUMERO, COALESCE(c.LIBELLE, ''), %4, %1.%5, COALESCE(mp.LIBELLE, ''), "
        "COALESCE(%1.BIC, ''), COALESCE(%1.IBAN, '') ");
    // The subquery keeps the lowest operation id of each payment, so a payment with three
    // operations does not show its lines three times. The operation is an outer join: a payment
    // without one is still listed, and the SEPA exclusion tests for its presence before leaving a
    // line to the file.
    const QString internes =
        colonnes.arg(QStringLiteral("l"), QStringLiteral("REFERENCE"), payee.arg(QStringLiteral("l")),
                     QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("LIGNE_PAIEMENT_ID")) +
        QStringLiteral("FROM LIGNES_PAIEMENTS l ") + source.arg(QStringLiteral("l")) +
        QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                       "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                       "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID LEFT JOIN (SELECT PAIEMENT_ID, "
                       "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS "
                       "NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN "
                       "OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID JOIN COMPTES_CG c ON "
                       "c.COMPTE_CG_ID = l.COMPTE_CG_ID LEFT JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = "
                       "l.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("l")) +
        (enAttente ? QStringLiteral("AND l.REGLEMENT = 'O' ") : QString()) +
        QStringLiteral("AND l.TYPE_DESTINATAIRE_ID IN ('B', 'D') ") +
        (classe > 0 ? QStringLiteral("AND ") + classee +
                          QStringLiteral("AND NOT (COALESCE(l.RIB, '') <> '' AND (%1 OR COALESCE(o.RECONSTITUTION_AVANCE, "
                                         "'N') = 'O')) ")
                              .arg(virement)
                    : QString()) +
        (sepa ? QStringLiteral("AND NOT (o.OPERATION_BUDGETAIRE_ID IS NOT NULL AND ((COALESCE(o.RECONSTITUTION_AVANCE, "
                               "'N') <> 'O' AND NOT %1) OR (o.RECONSTITUTION_AVANCE = 'O' AND l.TYPE_DESTINATAIRE_ID = "
                               "'B' AND COALESCE(l.IBAN, '') <> ''))) ")
                    .arg(horsFichierSepa)
              : QString());
    // Manual payments have no budget operation here, so the replenishment cases disappear: a RIB
    // with a transfer class removes the payment, and under SEPA the mode must be one that the file
    // leaves out.
    const QString manuels =
        QStringLiteral(" UNION ALL ") +
        colonnes.arg(QStringLiteral("m"), QStringLiteral("REFERENCE"), payee.arg(QStringLiteral("m")),
                     QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("PAIEMENT_ID")) +
        QStringLiteral("FROM PAIEMENTS_MANUELS m ") + source.arg(QStringLiteral("m")) +
        QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                       "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID JOIN "
                       "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID LEFT JOIN MODES_PAIEMENTS mp ON "
                       "mp.MODE_PAIEMENT_ID = m.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("m")) +
        QStringLiteral("AND m.TYPE_DESTINATAIRE_ID IN ('B', 'D') ") +
        (classe > 0 ? QStringLiteral("AND ") + classee +
                          QStringLiteral("AND NOT (COALESCE(m.RIB, '') <> '' AND %1) ").arg(virement)
                    : QString()) +
        (sepa ? QStringLiteral("AND %1 ").arg(horsFichierSepa) : QString());
    // There is no mode to join, so these rows cannot be filtered by class and their mode label is
    // a fixed empty text. The payee's name fills both the payee and the beneficiary columns to
    // match the other selects.
    const QString exterieurs =
        externes ? QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(x.REFERENCE_1, ''), "
                                  "x.MONTANT, COALESCE(x.RIB, ''), COALESCE(x.DESTINATAIRE, ''), p.ORIGINE_ID, "
                                  "c.COMPTE_CG_ID, c.NUMERO, COALESCE(c.LIBELLE, ''), COALESCE(x.DESTINATAIRE, ''), "
                                  "x.PAIEMENT_ID, '', COALESCE(x.BIC, ''), COALESCE(x.IBAN, '') FROM "
                                  "PAIEMENTS_EXTERNES x ") +
                       source.arg(QStringLiteral("x")) +
                       QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") + fonction +
                       QStringLiteral("AND ") + condition(QStringLiteral("x")) +
                       (enAttente ? QStringLiteral("AND x.ANNULE = 'N' AND x.TYPE_DESTINATAIRE_ID <> 'O' ") : QString())
                 : QString();
    // Establishment, payment account, then key. The printed list groups on the first two, so rows
    // of one account have to arrive together or its heading and subtotal would be repeated.
    return internes + manuels + exterieurs + QStringLiteral(" ORDER BY 1, 8, 12");
}

}  // namespace

// Takes no file choice: class 8 is read with the file's account function, and with the SEPA
// exclusion where the installation uses it.
std::vector<TLigneListe> TdmReglement::SelectChqTresor(int compteDepot, std::int64_t reglement) {
    return liste(8, compteDepot, reglement, true, L("LEDRIN : Erreur lors de la sélection des chèques trésor : "),
                 QStringLiteral("TdmReglement.selectChqTresor"));
}

std::vector<TLigneListe> TdmReglement::SelectVirementEtranger(int compteDepot, std::int64_t reglement, bool fichier) {
    return liste(99, compteDepot, reglement, fichier,
                 L("LEDRIN : Erreur lors de la sélection des virements à l'étranger : "),
                 QStringLiteral("TdmReglement.selectVirementEtranger"));
}

// Class 0 switches the shared query from a mode class to the account function test, and is the one
// case that adds external payments.
std::vector<TLigneListe> TdmReglement::SelectReglementNonTresor(int compteDepot, std::int64_t reglement, bool fichier) {
    return liste(0, compteDepot, reglement, fichier, L("LEDRIN : Erreur lors de la sélection des règlements non trésor : "),
                 QStringLiteral("TdmReglement.selectReglementNonTresor"));
}

// Runs the query for the three lists. The message and the label come from the caller, so the log
// names the list that failed and not this shared method.
std::vector<TLigneListe> TdmReglement::liste(int classe, int compteDepot, std::int64_t reglement, bool fichier,
                                             const QString& erreur, const QString& etiquette) {
    const bool enAttente = reglement < 0;
    db::NamedValues v{{QStringLiteral("f"), fichier ? QStringLiteral("PMECR") : QStringLiteral("RGLMT")}};
    if (classe > 0) v.push_back({QStringLiteral("classe"), classe});
    if (enAttente)
        v.push_back({QStringLiteral("cd"), compteDepot});
    else
        v.push_back({QStringLiteral("r"), static_cast<long long>(reglement)});
    std::vector<TLigneListe> r;
    try {
        // InstallationSepa() is consulted only when a file is being made; a paper settlement keeps
        // its rows whatever that setting says.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   selectionListe(classe, enAttente, classe == 0, fichier && InstallationSepa()), v);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneListe a;
            a.etablissementId = texte(*q, 0);
            a.patronyme = texte(*q, 1);
            a.reference = texte(*q, 2);
            a.montant = q->Fields(3).AsCurrency();
            a.rib = texte(*q, 4);
            a.destinataire = texte(*q, 5);
            a.origine = texte(*q, 6);
            a.compteId = q->Fields(7).AsLargeInt();
            a.compteNumero = texte(*q, 8);
            a.compteLibelle = texte(*q, 9);
            a.beneficiaire = texte(*q, 10);
            a.cle = q->Fields(11).AsLargeInt();
            a.modeLibelle = texte(*q, 12);
            a.bic = texte(*q, 13);
            a.iban = texte(*q, 14);
            r.push_back(std::move(a));
        }
    } catch (const db::DbError& e) {
        dm_.Log('I', erreur + e.text(), etiquette);
        throw;
    }
    return r;
}

// Delegates to an object made for this call, working on the same data module and context.
std::vector<TLigneVirement> TdmReglement::SelectPaiementsXML(int compteDepot, std::int64_t reglement) {
    TdmReglementXML xml(dm_, ctx_);
    return xml.SelectPaiementsXML(compteDepot, reglement);
}

// Unlike the list methods, it does not catch database errors; they reach the caller without a log
// entry from here.
QString TdmReglement::Patronyme(const QString& etablissement) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                            {{QStringLiteral("e"), etablissement}})
        .trimmed();
}

// Looks up the agency of the context's establishment. Exactly "O" means yes and any other value
// means no, but a failed read is logged and thrown again, so it cannot be taken for a no.
bool TdmReglement::DisquetteBDF() {
    try {
        return db::ScalarString(dm_.MyConnection(),
                                QStringLiteral("SELECT a.DISQUETTE_BDF FROM ETABLISSEMENTS e JOIN AGENCES a ON a.AGENCE_ID = "
                                               "e.AGENCE_ID WHERE e.ETABLISSEMENT_ID = :e"),
                                {{QStringLiteral("e"), ctx_.etablissementId}}) == QLatin1String("O");
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : erreur à la lecture de l'agence : ") + e.text(), QStringLiteral("TdmReglement.DisquetteBDF"));
        throw;
    }
}

}  // namespace qor::ledrin::settlement
