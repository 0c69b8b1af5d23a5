// What the settlement's documents read: the list of settlements and an establishment's settled
// payments, the checks of the settlement classes and of the postal transfers, the deposit account's
// context, the bank file's payments and their order on the slips.
#include <QStringList>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/settlement/bank_file_writer.h"
#include "ledrin/settlement/settlements.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::settlement {

namespace {

// Decodes a narrow literal as UTF-8, which the accented French log messages need.
QString L(const char* s) { return QString::fromUtf8(s); }
// Reads column i as text. NULL gives an empty string, and trailing blanks are dropped so that a
// padded column tests as empty. Leading blanks stay, because callers cut values such as the RIB by
// fixed positions.
QString texte(db::Dataset& q, int i) {
    if (q.Fields(i).IsNull()) return QString();
    QString t = q.Fields(i).AsString();
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

// To settle: validated, not yet settled, not deferred, paid to the beneficiary or a recipient.
QString aRegler(const QString& t) {
    // arg() replaces each %1 with the table alias, so one text serves every payment table. The
    // closing space lets callers append a further "AND ..." or "LIMIT 1" directly.
    return QStringLiteral("%1.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND %1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID "
                          "IS NULL AND %1.DIFFERER = 'N' ")
        .arg(t);
}

// The account `c` carries the function bound as :f.
const QString kFonction = QStringLiteral(
    "EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = "
    ":f)");
// Joins a payment's mode, then the mode's two classes: on site (cs) and external (ce). They are
// left joins so that a payment without a mode, or a mode without a class, keeps its row with
// NULLs. %1 is the payment table's alias.
const QString kClasses = QStringLiteral(
    "LEFT JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = %1.MODE_PAIEMENT_ID LEFT JOIN CLASSEMENTS_REGLEMENTS cs ON "
    "cs.CLASSEMENT_REGLEMENT_ID = mp.CLASSEMENT_SUR_PLACE LEFT JOIN CLASSEMENTS_REGLEMENTS ce ON "
    "ce.CLASSEMENT_REGLEMENT_ID = mp.CLASSEMENT_EXTERNE ");
// Needs the alias mp from kClasses. One matching class is enough. When both are NULL the test is
// unknown, so a WHERE drops the row.
const QString kVirement = QStringLiteral(
    "(mp.CLASSEMENT_SUR_PLACE IN (1, 5, 6, 98) OR mp.CLASSEMENT_EXTERNE IN (1, 5, 6, 98))");

}  // namespace

// Counts and totals the payments settled from the deposit accounts of an establishment. The link
// goes through the settlement's deposit account, not through the establishment that issued the
// payment. Nothing settled gives zero lines and the default total.
TdmReglement::Detail TdmReglement::VisuDetailEtablissement(const QString& etablissement) {
    Detail d;
    try {
        const QString regle = QStringLiteral(
            "JOIN REGLEMENTS r ON r.REGLEMENT_ID = %1.REGLEMENT_ID JOIN COMPTES_DEPOTS cd ON cd.COMPTE_DEPOT_ID = "
            "r.COMPTE_DEPOT_ID AND cd.ETABLISSEMENT_ID = :e ");
        // UNION ALL matters because only amounts are selected: with a plain UNION, two payments of
        // 50.00 would collapse into one row and both the count and the total would be short.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT l.MONTANT FROM LIGNES_PAIEMENTS l ") + regle.arg(QStringLiteral("l")) +
                                       QStringLiteral("UNION ALL SELECT m.MONTANT FROM PAIEMENTS_MANUELS m ") +
                                       regle.arg(QStringLiteral("m")) +
                                       QStringLiteral("UNION ALL SELECT x.MONTANT FROM PAIEMENTS_EXTERNES x ") +
                                       regle.arg(QStringLiteral("x")),
                                   {{QStringLiteral("e"), etablissement}});
        for (q->First(); !q->Eof(); q->Next()) {
            ++d.lignes;
            d.total += q->Fields(0).AsCurrency();
        }
    } catch (const std::exception& e) {
        // The failure is logged and then rethrown, so the caller never takes a partial total for a
        // result.
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un règlement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.VisuDetailEtablissement"));
        throw;
    }
    return d;
}

// Lists settlements by establishment, the highest number first within each. DISTINCT merges rows
// that agree on establishment, number and date.
std::vector<TReglementListe> TdmReglement::VisuReglements() {
    std::vector<TReglementListe> r;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT FROM REGLEMENTS "
                                                  "ORDER BY ETABLISSEMENT_ID, NUMERO DESC"));
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({texte(*q, 0), static_cast<int>(q->Fields(1).AsInteger()), q->Fields(2).AsDateTime()});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un règlement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.VisuReglements"));
        throw;
    }
    return r;
}

// Tells whether a payment ready to settle uses a mode with at least one of its two classes
// missing. The search covers all deposit accounts. A payment with no mode at all does not count,
// since the inner join discards it.
bool TdmReglement::ExisteClassRgltVide() {
    // The fragment ends with WHERE, so the text of aRegler must follow it immediately.
    const QString incomplet = QStringLiteral(
        "JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = %1.MODE_PAIEMENT_ID AND (mp.CLASSEMENT_SUR_PLACE IS NULL OR "
        "mp.CLASSEMENT_EXTERNE IS NULL) WHERE ");
    try {
        // Lines must also carry REGLEMENT = 'O', a condition the manual payments do not have.
        // LIMIT 1 applies to the whole union, because one row found in either half settles the
        // answer.
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS l ") + incomplet.arg(QStringLiteral("l")) +
                              aRegler(QStringLiteral("l")) +
                              QStringLiteral("AND l.REGLEMENT = 'O' UNION ALL SELECT 1 FROM PAIEMENTS_MANUELS m ") +
                              incomplet.arg(QStringLiteral("m")) + aRegler(QStringLiteral("m")) + QStringLiteral("LIMIT 1"));
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la recherche des classements règlements : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.ExisteClassRgltVide"));
        throw;
    }
}

// Looks for payments whose mode has class 3 on site and class 4 externally, both required. A
// negative `reglement` searches what is still to settle; zero or more is taken as a settlement's
// identifier. External payments are not searched.
bool TdmReglement::ExisteRgltCCP(std::int64_t reglement) {
    const QString ccp = QStringLiteral(
        "JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = %1.MODE_PAIEMENT_ID AND mp.CLASSEMENT_SUR_PLACE = 3 AND "
        "mp.CLASSEMENT_EXTERNE = 4 ");
    QString lignes = QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS l ") + ccp.arg(QStringLiteral("l"));
    QString manuels = QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS m ") + ccp.arg(QStringLiteral("m"));
    // Payments still to settle are narrowed to accounts of class '5' and to the conditions of
    // aRegler. For an existing settlement its identifier alone selects the rows, as they no longer
    // meet the "not yet settled" condition.
    if (reglement < 0) {
        lignes += QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID AND c.CLASSE = '5' WHERE ") +
                  aRegler(QStringLiteral("l")) + QStringLiteral("AND l.REGLEMENT = 'O'");
        manuels += QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID AND c.CLASSE = '5' WHERE ") +
                   aRegler(QStringLiteral("m"));
    } else {
        lignes += QStringLiteral("WHERE l.REGLEMENT_ID = :r");
        manuels += QStringLiteral("WHERE m.REGLEMENT_ID = :r");
    }
    try {
        // The bound values must follow the branch taken above: :r appears in the text only for an
        // existing settlement, so the other case binds nothing.
        return db::Exists(dm_.MyConnection(), lignes + QStringLiteral(" UNION ALL ") + manuels + QStringLiteral(" LIMIT 1"),
                          reglement < 0 ? db::NamedValues{}
                                        : db::NamedValues{{QStringLiteral("r"), static_cast<long long>(reglement)}});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la recherche de règlements CCP : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.ExisteRgltCCP"));
        throw;
    }
}

// Removes the separators, turning 26 stored characters into 23: "12345 67890 ABCDEFGHIJK 12"
// becomes "1234567890ABCDEFGHIJK12". Zone 'E' and shorter values come back unchanged, so the
// result is not always 23 characters long. The minimum is 26 and not 27 because texte may have
// trimmed a blank final separator.
QString TdmReglement::Rib23(const QString& rib, QChar zone) {
    // Stored as bank, branch, account and key, each followed by one separator.
    if (zone == QLatin1Char('E') || rib.size() < 26) return rib;
    return rib.mid(0, 5) + rib.mid(6, 5) + rib.mid(12, 11) + rib.mid(24, 2);
}

// Loads the context of the deposit account and tells whether it is complete enough for the bank
// documents. Run it before ChargerListeBRE, which classes payments against the two RIBs stored
// here. An establishment or account that is not found raises no error: its fields just stay empty
// and the final checks decide.
bool TdmReglement::InfoBDFOK(int genre, int compteDepot, const QString& etablissement) {
    TContexteBDF c;
    try {
        const db::NamedValues e{{QStringLiteral("e"), etablissement}};
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT PATRONYME_ABREGE, PATRONYME, COMPTABLE, TELEPHONE, EMAIL, "
                                                  "LIBELLE_COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   e);
        c.etablissementId = etablissement;
        if (!q->IsEmpty()) {
            c.patronymeAbrege = texte(*q, 0);
            c.patronyme = texte(*q, 1);
            c.comptable = texte(*q, 2);
            c.telephone = texte(*q, 3);
            c.email = texte(*q, 4);
            c.libelleComptable = texte(*q, 5);
        }
        // The left join keeps the account's own details when it has no holder; only the three
        // holder fields are then empty.
        q = db::OpenStatement(dm_.MyConnection(),
                              QStringLiteral("SELECT d.GUICHET_BDF, d.REMETTANT_BDF, d.RIB, d.LIBELLE, d.COMPENSATION_BDF, "
                                             "d.IBAN, t.LIBELLE, t.IBAN, t.CODIQUE FROM COMPTES_DEPOTS d LEFT JOIN "
                                             "TENEURS_COMPTES t ON t.TENEUR_ID = d.TENEUR_ID WHERE d.COMPTE_DEPOT_ID = :cd"),
                              {{QStringLiteral("cd"), compteDepot}});
        if (!q->IsEmpty()) {
            c.guichet = texte(*q, 0);
            c.remettant = texte(*q, 1);
            c.rib = texte(*q, 2);
            c.libelle = texte(*q, 3);
            c.compensation = texte(*q, 4);
            c.iban = texte(*q, 5);
            c.teneurLibelle = texte(*q, 6);
            c.teneurIban = texte(*q, 7);
            c.teneurCodique = texte(*q, 8);
        }
        c.rib23 = Rib23(c.rib, ctx_.codeMetropole);
        // Reaches the postal account through the establishment's agency. These are inner joins, so
        // an agency without such an account gives no row and leaves the ccp fields empty.
        q = db::OpenStatement(dm_.MyConnection(),
                              QStringLiteral("SELECT d.RIB, d.LIBELLE, d.EMETTEUR FROM ETABLISSEMENTS e JOIN AGENCES a ON "
                                             "a.AGENCE_ID = e.AGENCE_ID JOIN COMPTES_DEPOTS d ON d.COMPTE_DEPOT_ID = "
                                             "a.CCP_ID WHERE e.ETABLISSEMENT_ID = :e"),
                              e);
        if (!q->IsEmpty()) {
            c.ccpRib = texte(*q, 0);
            c.ccpLibelle = texte(*q, 1);
            c.ccpEmetteur = texte(*q, 2);
        }
        c.ccpRib23 = Rib23(c.ccpRib, ctx_.codeMetropole);
        const bool sepa = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")) ==
                          QLatin1String("O");
        // The member is replaced only once every read has succeeded, so an exception leaves the
        // previous context in place. It is replaced before the checks, however, so a false result
        // may still come with a new context.
        contexte_ = c;
        // Under SEPA the branch and remitter codes are not required; otherwise both must be
        // non-blank.
        bool ok = sepa || (!c.guichet.trimmed().isEmpty() && !c.remettant.trimmed().isEmpty());
        // Kind 2 adds a condition to the previous one: the agency's postal account must have a RIB
        // or a label.
        if (genre == 2) ok = ok && (!c.ccpRib.isEmpty() || !c.ccpLibelle.isEmpty());
        return ok;
    } catch (const std::exception& e) {
        // Unlike the other reads here, an error is logged and reported as false, so callers cannot
        // tell it from an incomplete context.
        dm_.Log('E', L("LEDRIN : erreur à la lecture des informations du compte de dépôt. ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.InfoBDFOK"));
        return false;
    }
}

// Selects the bank file's payments as one union of internal lines, manual payments and external
// payments. ChargerListeBRE reads the columns by position, so the three branches must keep the
// same 20 columns in the same order, and a change to one must be made in all of them and in that
// reader. The caller owns the returned query.
std::unique_ptr<db::Query> TdmReglement::SelectPaiementsDisquette(int compteDepot, std::int64_t reglement,
                                                                  bool fichier) {
    // A negative identifier means payments awaiting settlement; this flag decides both the SQL
    // text and the values bound to it.
    const bool enAttente = reglement < 0;
    // Due on the deposit account, or paid by the settlement.
    const auto condition = [&](const QString& t) {
        // The due case tests the deposit account on the establishment, alias e, so `source` must
        // be joined in the same branch. Recipient types are not tested here; each branch adds its
        // own condition.
        return enAttente ? QStringLiteral("e.COMPTE_DEPOT_ID = :cd AND %1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID "
                                          "IS NULL AND %1.DIFFERER = 'N' ")
                               .arg(t)
                         : QStringLiteral("%1.REGLEMENT_ID = :r ").arg(t);
    };
    const QString source = QStringLiteral(
        "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
        "p.ETABLISSEMENT_ID ");
    // The name or town comes from the recipient for type 'D' and from the beneficiary otherwise.
    // %1 is the payment alias and %2 the column, so a branch using it must join both b and d.
    const QString payee = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.%2, b.%2)");
    // A replenishment has no mode of its own: it goes with the other bank payments.
    const QString reconstitution = QStringLiteral("COALESCE(o.RECONSTITUTION_AVANCE, 'N') = 'O'");
    // A payment may have several budget operations; subquery u keeps the lowest identifier so that
    // each line appears once instead of once per operation. Replenishments get class 98 on both
    // sides and skip the transfer-class test. They are recognised by type 'B' while due, and by a
    // missing mode once settled. Each arg() applies only to the literal just before it, as it
    // binds tighter than +.
    const QString internes =
        QStringLiteral("SELECT e.PATRONYME, COALESCE(e.PATRONYME_ABREGE, ''), COALESCE(l.REFERENCE, ''), '', l.MONTANT, "
                       "COALESCE(l.RIB, ''), COALESCE(l.DOMICILIATION, ''), ") +
        payee.arg(QStringLiteral("l"), QStringLiteral("RAISON_SOCIALE")) +
        QStringLiteral(", p.ORIGINE_ID, IF(%1, 98, mp.CLASSEMENT_SUR_PLACE), IF(%1, 98, mp.CLASSEMENT_EXTERNE), "
                       "p.ETABLISSEMENT_ID, IF(%1, ' ', COALESCE(o.REFECRIT, '')), COALESCE(")
            .arg(reconstitution) +
        payee.arg(QStringLiteral("l"), QStringLiteral("VILLE")) +
        QStringLiteral(", ''), b.RAISON_SOCIALE, IF(%1, 'Autres bancaires', COALESCE(cs.LIBELLE, '')), IF(%1, 'Autres "
                       "bancaires', COALESCE(ce.LIBELLE, '')), l.LIGNE_PAIEMENT_ID, COALESCE(l.BIC, ''), "
                       "COALESCE(l.IBAN, '') FROM LIGNES_PAIEMENTS l ")
            .arg(reconstitution) +
        source.arg(QStringLiteral("l")) +
        QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                       "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                       "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, "
                       "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS "
                       "NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o "
                       "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
                       "l.COMPTE_CG_ID ") +
        kClasses.arg(QStringLiteral("l")) + QStringLiteral("WHERE ") + kFonction + QStringLiteral(" AND ") +
        condition(QStringLiteral("l")) + (enAttente ? QStringLiteral("AND l.REGLEMENT = 'O' ") : QString()) +
        QStringLiteral("AND l.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND COALESCE(l.RIB, '') <> '' AND ((NOT %1 AND ")
            .arg(reconstitution) +
        kVirement +
        QStringLiteral(") OR (%1 AND (:sepa = 'N' OR l.SEPA = 'O') AND %2))")
            .arg(reconstitution, enAttente ? QStringLiteral("l.TYPE_DESTINATAIRE_ID = 'B'")
                                           : QStringLiteral("l.MODE_PAIEMENT_ID IS NULL"));
    // Manual payments have neither the REGLEMENT flag nor the replenishment case, so their mode
    // must have a transfer class. Empty strings fill the second reference and the entry reference
    // to keep the columns aligned with the first branch.
    const QString manuels =
        QStringLiteral(" UNION ALL SELECT e.PATRONYME, COALESCE(e.PATRONYME_ABREGE, ''), COALESCE(m.REFERENCE, ''), '', "
                       "m.MONTANT, COALESCE(m.RIB, ''), COALESCE(m.DOMICILIATION, ''), ") +
        payee.arg(QStringLiteral("m"), QStringLiteral("RAISON_SOCIALE")) +
        QStringLiteral(", p.ORIGINE_ID, mp.CLASSEMENT_SUR_PLACE, mp.CLASSEMENT_EXTERNE, p.ETABLISSEMENT_ID, '', COALESCE(") +
        payee.arg(QStringLiteral("m"), QStringLiteral("VILLE")) +
        QStringLiteral(", ''), b.RAISON_SOCIALE, COALESCE(cs.LIBELLE, ''), COALESCE(ce.LIBELLE, ''), m.PAIEMENT_ID, "
                       "COALESCE(m.BIC, ''), COALESCE(m.IBAN, '') FROM PAIEMENTS_MANUELS m ") +
        source.arg(QStringLiteral("m")) +
        QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                       "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID JOIN "
                       "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID ") +
        kClasses.arg(QStringLiteral("m")) + QStringLiteral("WHERE ") + kFonction + QStringLiteral(" AND ") +
        condition(QStringLiteral("m")) +
        QStringLiteral("AND m.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND COALESCE(m.RIB, '') <> '' AND ") + kVirement;
    // A payment received with an IBAN only is in the file whether it is due or already settled.
    const QString externes =
        QStringLiteral(" UNION ALL SELECT e.PATRONYME, COALESCE(e.PATRONYME_ABREGE, ''), COALESCE(x.REFERENCE_1, ''), "
                       "COALESCE(x.REFERENCE_2, ''), x.MONTANT, COALESCE(x.RIB, ''), COALESCE(x.DOMICILIATION, ''), "
                       "COALESCE(x.DESTINATAIRE, ''), p.ORIGINE_ID, 98, 98, p.ETABLISSEMENT_ID, '', '', "
                       "COALESCE(x.DESTINATAIRE, ''), 'Autres bancaires', 'Autres bancaires', x.PAIEMENT_ID, "
                       "COALESCE(x.BIC, ''), COALESCE(x.IBAN, '') FROM PAIEMENTS_EXTERNES x ") +
        source.arg(QStringLiteral("x")) + QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") +
        kFonction + QStringLiteral(" AND ") + condition(QStringLiteral("x")) +
        (enAttente ? QStringLiteral("AND x.ANNULE = 'N' AND x.TYPE_DESTINATAIRE_ID <> 'O' ") : QString()) +
        QStringLiteral("AND (COALESCE(x.RIB, '') <> '' OR COALESCE(x.IBAN, '') <> '') AND (:sepa = 'N' OR x.SEPA = 'O')");
    try {
        // The setting is bound as :sepa instead of changing the text: with 'N' the test (:sepa =
        // 'N' OR ...) is true for every row, with 'O' only rows marked SEPA pass.
        const bool sepa = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")) ==
                          QLatin1String("O");
        // The file and the slips differ only in the account function bound as :f.
        db::NamedValues v{{QStringLiteral("f"), fichier ? QStringLiteral("PMECR") : QStringLiteral("RGLMT")},
                          {QStringLiteral("sepa"), sepa ? QStringLiteral("O") : QStringLiteral("N")}};
        // Only one of :cd and :r exists in the text, according to the choice made in `condition`,
        // so only that one is bound.
        if (enAttente)
            v.push_back({QStringLiteral("cd"), compteDepot});
        else
            v.push_back({QStringLiteral("r"), static_cast<long long>(reglement)});
        // The numbers are column positions counted from 1: reference, amount, RIB, then the row's
        // identifier to separate otherwise equal payments. Inserting a column earlier in the
        // branches would silently change the order.
        return db::OpenStatement(dm_.MyConnection(), internes + manuels + externes + QStringLiteral(" ORDER BY 3, 5, 6, 18"),
                                 v);
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la sélection des paiements disquette : ") + e.text(),
                QStringLiteral("TdmReglement.selectPaiementsDisquette"));
        throw;
    }
}

// Chooses between a payment's on-site and external class, with the matching label, by comparing
// its RIB with one of ours. Positions count from 0 in the 23-character form: in
// "1234567890ABCDEFGHIJK12", mid(5, 5) is "67890" and mid(18, 3) is "IJK", the end of the account
// number. The branch test comes first, so a payment with classes 6 and 4 is decided by the branch.
// Classes such as 98 on both sides reach the last case and keep the on-site one.
void TdmReglement::Classer(TRgltBRE& r, const QString& rib23Depot, const QString& rib23Ccp) {
    const auto choisir = [&r](bool surPlace) {
        r.classement = surPlace ? r.classementSurPlace : r.classementExterne;
        r.libelleClassement = surPlace ? r.libelleSurPlace : r.libelleExterne;
    };
    if (r.classementSurPlace == 6 || r.classementExterne == 7)
        choisir(r.rib.mid(5, 5) == rib23Depot.mid(5, 5));  // the branch of the deposit account's bank
    else if (r.classementSurPlace == 3 || r.classementExterne == 4)
        choisir(r.rib.mid(18, 3) == rib23Ccp.mid(18, 3));  // the postal centre of the agency's account
    else
        choisir(true);
}

// Loads the payments, classes each one and sorts them for the slips. It compares with the RIBs
// held in contexte_, so InfoBDFOK must have run for the same deposit account and establishment.
std::vector<TRgltBRE> TdmReglement::ChargerListeBRE(bool parBeneficiaire, int compteDepot, std::int64_t reglement,
                                                    bool fichier) {
    std::vector<TRgltBRE> liste;
    auto q = SelectPaiementsDisquette(compteDepot, reglement, fichier);
    for (q->First(); !q->Eof(); q->Next()) {
        TRgltBRE r;
        r.patronyme = texte(*q, 0);
        r.patronymeAbrege = texte(*q, 1);
        r.reference = texte(*q, 2);
        r.reference2 = texte(*q, 3);
        // The amount kept is the one MontantRegle returns for the installation's zone, not the raw
        // column.
        r.montant = MontantRegle(q->Fields(4).AsCurrency(), ctx_.codeMetropole);
        r.rib = texte(*q, 5);
        r.domiciliation = texte(*q, 6);
        r.destinataire = texte(*q, 7);
        r.origine = texte(*q, 8);
        // A missing class becomes 0, which matches none of the values Classer tests.
        r.classementSurPlace = q->Fields(9).IsNull() ? 0 : static_cast<int>(q->Fields(9).AsInteger());
        r.classementExterne = q->Fields(10).IsNull() ? 0 : static_cast<int>(q->Fields(10).AsInteger());
        r.etablissementId = texte(*q, 11);
        // Only origin 'I' has a mandate number, taken from characters 22 to 26 of the entry
        // reference, counted from 0. A replenishment's reference is a single blank, so its number
        // stays empty.
        if (r.origine == QLatin1String("I")) r.numeroMandat = texte(*q, 12).mid(22, 5);
        r.ville = texte(*q, 13);
        r.beneficiaire = texte(*q, 14);
        r.libelleSurPlace = texte(*q, 15);
        r.libelleExterne = texte(*q, 16);
        // Position 17, the row's identifier, is skipped on purpose: it serves only the query's
        // ORDER BY.
        r.bic = texte(*q, 18);
        r.iban = texte(*q, 19);
        // Must come after the RIB, both classes and both labels are filled, since it reads them
        // all; the sort below then uses the class it sets.
        Classer(r, contexte_.rib23, contexte_.ccpRib23);
        liste.push_back(std::move(r));
    }
    // Builds the sort key by joining class, first five characters of the RIB, optionally the
    // beneficiary, then the payee. Class 1, bank 12345, beneficiary ALPHA and payee BETA give
    // "112345ALPHABETA", or "112345BETA" without the beneficiary. Classes therefore compare as
    // text, not as numbers.
    const auto cle = [parBeneficiaire](const TRgltBRE& r) {
        return QString::number(r.classement) + r.rib.left(5) + (parBeneficiaire ? r.beneficiaire : QString()) +
               r.destinataire;
    };
    // The sort must be stable: payments with equal keys, ignoring case, keep the query's order by
    // reference, amount, RIB and identifier.
    std::stable_sort(liste.begin(), liste.end(), [&cle](const TRgltBRE& a, const TRgltBRE& b) {
        return QString::compare(cle(a), cle(b), Qt::CaseInsensitive) < 0;
    });
    return liste;
}

}  // namespace qor::ledrin::settlement
