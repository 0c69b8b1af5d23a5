// The beneficiaries' list and printed list, the payment modes and payees' names the windows offer,
// and the display and input forms of a bank account.
#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/beneficiaries.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

// Messages hold accented letters in narrow literals, so they are decoded as UTF-8; reading them as
// Latin-1 would garble every "é".
QString L(const char* s) { return QString::fromUtf8(s); }

// The inner join drops a beneficiary whose establishment has COMPTA_GENE other than 'O'; the left
// join keeps one that has no payment mode, with a null label. The text starts with a space because
// it is glued straight after a column list, and the aliases BP, E and MP are the ones that
// clauseSelection and ordre rely on.
const QString kSource = QStringLiteral(
    " FROM BENEFICIAIRES_PAIEMENTS BP JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = BP.ETABLISSEMENT_ID AND "
    "E.COMPTA_GENE = 'O' LEFT JOIN MODES_PAIEMENTS MP ON MP.MODE_PAIEMENT_ID = BP.MODE_PAIEMENT_ID");

// A sort of 1 orders by number, and any other value by name. The identifier closes both orders so
// that two beneficiaries of the same name and number don't interleave: the printed list groups
// consecutive rows by identifier. As both queries are SELECT DISTINCT, a column added here should
// be in their select lists too.
QString ordre(int tri) {
    return tri == 1 ? QStringLiteral(" ORDER BY BP.NUMERO, BP.ETABLISSEMENT_ID, BP.BENEFICIAIRE_PAIEMENT_ID")
                    : QStringLiteral(" ORDER BY BP.RAISON_SOCIALE, BP.ETABLISSEMENT_ID, BP.NUMERO, "
                                     "BP.BENEFICIAIRE_PAIEMENT_ID");
}

}  // namespace

// The selection holds for every establishment too; the establishment, when given, is bound.
QString TdmBeneficiaire::clauseSelection(const QString& etablissement, int selection, db::NamedValues& v) const {
    // The neutral first condition lets each filter below start with AND, whichever of them apply.
    QString jointure, conditions = QStringLiteral(" WHERE 1 = 1");
    if (selection == 3)
        jointure = QStringLiteral(" JOIN PAIEMENTS_MANUELS PM ON PM.BENEFICIAIRE_PAIEMENT_ID = BP.BENEFICIAIRE_PAIEMENT_ID");
    else if (selection == 2)
        conditions += QStringLiteral(" AND BP.CA_ORDO > 0");
    // An empty code means every establishment, so no condition is written and no value is bound.
    if (!etablissement.isEmpty()) {
        conditions += QStringLiteral(" AND E.ETABLISSEMENT_ID = :EtabId");
        v.push_back({QStringLiteral("EtabId"), etablissement});
    }
    // The access list applies on top of the chosen establishment: when it is set, a code outside
    // it matches no row. When it is not set, nothing is restricted here.
    if (accessibles_) {
        conditions += QStringLiteral(" AND E.ETABLISSEMENT_ID IN (%1)")
                          .arg(db::BoundList(QStringLiteral("Acces"), *accessibles_, v));
    }
    // The join must come before the WHERE, since callers append this text directly to kSource.
    return jointure + conditions;
}

// Hands the caller an open query, in the order asked. The join on manual payments gives a
// beneficiary one row per payment, three payments making three rows, and DISTINCT brings them back
// to one. Nothing is returned after the call to echec, so echec has to leave by an exception.
std::unique_ptr<db::Query> TdmBeneficiaire::ExecReqGrilleVisu(const QString& etablissement, int selection, int tri) {
    try {
        db::NamedValues v;
        // Must run before the statement is opened: it fills v with the values of the placeholders
        // it writes into the text.
        const QString clause = clauseSelection(etablissement, selection, v);
        return db::OpenStatement(dm_.MyConnection(),
                                 QStringLiteral("SELECT DISTINCT BP.BENEFICIAIRE_PAIEMENT_ID, BP.ETABLISSEMENT_ID, BP.NUMERO, "
                                                "BP.RAISON_SOCIALE, MP.LIBELLE, BP.DOMICILIATION, BP.RIB, "
                                                "MP.MODE_PAIEMENT_ID, BP.SEPA, BP.BIC, BP.IBAN") +
                                     kSource + clause + ordre(tri),
                                 v);
    } catch (const db::DbError& e) {
        echec(L("LEDR : Echec à la lecture des bénéficiaires. [%1]."), e, QStringLiteral("ExecReqGrilleVisu"));
    }
}

// Gives one row per beneficiary, or, with payees, one row per beneficiary and payee pair.
// CreerListeBeneficiaires reads the columns by name, so an alias changed here must be changed
// there.
std::unique_ptr<db::Query> TdmBeneficiaire::BenefPourPrint(const QString& etablissement, int selection, int tri,
                                                           bool avecDestinataires) {
    try {
        db::NamedValues v;
        const QString clause = clauseSelection(etablissement, selection, v);
        QString colonnes = QStringLiteral(
            "SELECT DISTINCT BP.ETABLISSEMENT_ID, BP.BENEFICIAIRE_PAIEMENT_ID, E.PATRONYME, BP.NUMERO, BP.MODE_PAIEMENT_ID, "
            "MP.LIBELLE, BP.RAISON_SOCIALE, BP.ADRESSE1, BP.ADRESSE2, BP.CODE_POSTAL, BP.VILLE, BP.IBAN, BP.BIC, BP.RIB, "
            "BP.DOMICILIATION, BP.CA_ORDO, BP.SEPA");
        QString source = kSource;
        QString suite;
        if (avecDestinataires) {
            // The payee's identifier is selected so that DISTINCT doesn't merge two payees whose
            // other columns are all equal.
            colonnes += QStringLiteral(
                ", DP.RAISON_SOCIALE AS RAISON_SOCIALE_DEST, DP.VILLE AS VILLE_DEST, DP.IBAN AS IBAN_DEST, DP.BIC AS "
                "BIC_DEST, DP.RIB AS RIB_DEST, DP.DOMICILIATION AS DOMICILIATION_DEST, DP.MODE_PAIEMENT_ID AS "
                "MODE_PAIEMENT_DEST, MP2.LIBELLE AS LIBELLE_DEST, DP.SEPA AS SEPA_DEST, DP.DESTINATAIRE_PAIEMENT_ID");
            // Outer joins keep a beneficiary without a payee as a single row whose DP columns are
            // null.
            source += QStringLiteral(
                " LEFT OUTER JOIN DESTINATAIRES_PAIEMENTS DP ON DP.BENEFICIAIRE_PAIEMENT_ID = BP.BENEFICIAIRE_PAIEMENT_ID "
                "LEFT JOIN MODES_PAIEMENTS MP2 ON MP2.MODE_PAIEMENT_ID = DP.MODE_PAIEMENT_ID");
            // Added after the beneficiary's own order, so that payees are sorted by name inside
            // their beneficiary without splitting its rows.
            suite = QStringLiteral(", DP.RAISON_SOCIALE, DP.DESTINATAIRE_PAIEMENT_ID");
        }
        return db::OpenStatement(dm_.MyConnection(), colonnes + source + clause + ordre(tri) + suite, v);
    } catch (const db::DbError& e) {
        echec(L("LEDR : Echec à la lecture des données des bénéficiaires pour l'impression [%1]."), e,
              QStringLiteral("BenefPourPrint"));
    }
}

std::vector<TModePaiementLigne> TdmBeneficiaire::ListeModePaiement() {
    std::vector<TModePaiementLigne> r;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE FROM "
                                                  "MODES_PAIEMENTS ORDER BY MODE_PAIEMENT_ID"));
        // A mode without an on-site classification is given 0 in place of null.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({static_cast<int>(q->Fields(0).AsInteger()), q->Fields(1).AsString(),
                         q->Fields(2).IsNull() ? 0 : static_cast<int>(q->Fields(2).AsInteger())});
    } catch (const db::DbError& e) {
        echec(L("LEDR : Echec à la lecture des modes de paiements [%1]."), e, QStringLiteral("ListeModePaiement"));
    }
    return r;
}

// Either classification is enough: 3 on site or 4 external. An unknown mode matches no row and
// gives false.
bool TdmBeneficiaire::ModePaiementTypeCCP(int modePaiement) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = :m AND "
                                         "(CLASSEMENT_SUR_PLACE = 3 OR CLASSEMENT_EXTERNE = 4)"),
                          {{QStringLiteral("m"), modePaiement}});
    } catch (const db::DbError& e) {
        echec(L("LEDR : Echec à la lecture des données [%1]."), e, QStringLiteral("ModePaiementTypeCCP"));
    }
}

QStringList TdmBeneficiaire::ListeRaisonSociale() {
    QStringList r;
    try {
        // The names come from the whole payee table, with no filter on establishment; a name
        // shared by several payees is offered once.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT RAISON_SOCIALE FROM DESTINATAIRES_PAIEMENTS ORDER BY 1"));
        for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    } catch (const db::DbError& e) {
        echec(L("LEDR : Echec à la lecture des raisons sociales des destinataires [%1]."), e,
              QStringLiteral("ListeRaisonSociale"));
    }
    return r;
}

// Zone "E" or mode 99 returns the identifier untouched; otherwise it goes through FormaterRIB.
// MasqueRib tests the same condition, and the two must change together or a displayed value would
// no longer fit its input mask.
QString TdmBeneficiaire::FormaterRibSelonMode(const QString& rib, int modePaiement, QChar zone) {
    if (zone == QLatin1Char('E') || modePaiement == 99) return rib;
    return FormaterRIB(rib);
}

TMasque TdmBeneficiaire::MasqueRib(int modePaiement, QChar zone) {
    if (zone == QLatin1Char('E') || modePaiement == 99)
        return {QStringLiteral("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn; "), 30};
    // The length counts the characters typed without the separating spaces: 5 + 5 + 11 + 2 = 23.
    // Letters are accepted in the third block only.
    return {QStringLiteral("00000 00000 nnnnnnnnnnn 00; "), 23};
}

TMasque TdmBeneficiaire::MasqueIban() {
    // Eight blocks of four and one of two make the 34 characters, spaces not counted.
    return {QStringLiteral("nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn; "), 34};
}

}  // namespace qor::ledrin::payments
