// The plain general-accounting copies of the change of year: the agency, the account keepers and the
// deposit accounts, the SACD links and the financial elements.

#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// Carries the agency, account keepers, deposit accounts, financial elements and SACD links from
// the previous year's base into the new one. The simple tables are described in a Copie and handed
// to Copier, while keepers and SACD links are read row by row because their identifiers must be
// merged or looked up again. The order matters: maj_teneurs reads the keepers delivered with the
// new base, MAJTeneurs then deletes them and inserts the previous ones, and MAJComptesDepots
// checks its accounts against that result. Establishments are linked only to deposit accounts
// already copied, and MaxIdCopie is carried through the keeper and deposit account copies.
const QString kMiquelonAvant = QStringLiteral("TRÉSORERIE GÉNÉRAL DE SAINT-PIERRE ET MIQUELON");
const QString kMiquelon = QStringLiteral("TRÉSORERIE GÉNÉRALE DE SAINT-PIERRE ET MIQUELON");
const QString kMayotteAvant = QStringLiteral("TRÉSORERIE GÉNÉRAL DE MAYOTTE");
const QString kMayotte = QStringLiteral("TRÉSORERIE GÉNÉRALE DE MAYOTTE");

// A predefined keeper's label as the suite now spells it.
QString LibelleCorrige(QString libelle) {
    // Only the matched words are replaced, so text before or after them in the label survives. A
    // label already spelled GÉNÉRALE does not contain the older wording and comes back unchanged,
    // which makes a second pass harmless.
    for (const auto& [avant, apres] : {std::pair{kMiquelonAvant, kMiquelon}, std::pair{kMayotteAvant, kMayotte}}) {
        const qsizetype i = libelle.indexOf(avant);
        if (i >= 0) return libelle.replace(i, avant.size(), apres);
    }
    return libelle;
}

db::Value Id(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

}  // namespace

// Corrects the predefined keepers inside the previous base, using the new base as the reference.
// It has to run before MAJTeneurs, which empties the reference table and would leave only copied
// rows to read.
void TdmAssistBasculementLedrin::maj_teneurs() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrMajTeneursOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrTeneursReference"));
    // The 15.D row marks a previous base already corrected, so a repeated change of year skips all
    // the updates below.
    if (db::Exists(ancienne, QStringLiteral("SELECT 1 FROM VERSIONS_BASE WHERE VERSION = '15.D'"))) return;
    // The right details are those the new base delivers with its predefined keepers (under the label
    // the suite now spells); a label the new base does not deliver is left as it is.
    const QStringList ibans = {QStringLiteral("DRFiP DE LA GUADELOUPE"), QStringLiteral("DRFiP DE LA GUYANE"),
                               QStringLiteral("DRFiP DE LA MARTINIQUE"), QStringLiteral("DRFiP DE LA REUNION"),
                               kMiquelonAvant, kMayotteAvant};
    // The version is recorded only when a correction was made: a base whose new year delivers none of
    // these keepers would otherwise be marked corrected though nothing was, and never corrected after.
    bool corrige = false;
    // Each keeper is looked up in the new base under its corrected label but updated in the
    // previous base under the label as listed, since the two bases spell Mayotte and Miquelon
    // differently. The other four labels are the same on both sides.
    for (const QString& libelle : ibans) {
        // Only a plausible French IBAN is accepted, starting with FR and 27 characters long, so a
        // blank or partial value in the new base cannot overwrite the previous one. If several
        // rows qualify, the lowest TENEUR_ID wins.
        const QString iban = db::ScalarString(
            nouvelle, QStringLiteral("SELECT IBAN FROM TENEURS_COMPTES WHERE PREDEFINI = 'O' AND LIBELLE = :l "
                                     "AND IBAN LIKE 'FR%' AND CHAR_LENGTH(IBAN) = 27 ORDER BY TENEUR_ID LIMIT 1"),
            {{QStringLiteral("l"), LibelleCorrige(libelle)}});
        if (iban.isEmpty()) continue;
        corrige = true;
        db::Run(ancienne, QStringLiteral("UPDATE TENEURS_COMPTES SET IBAN = :i WHERE LIBELLE = :l AND PREDEFINI = 'O'"),
                {{QStringLiteral("i"), iban}, {QStringLiteral("l"), libelle}});
    }
    // Mayotte is the one keeper whose CODIQUE is corrected as well. The value must be exactly
    // seven digits, and an empty result leaves the previous code in place.
    const QString codique = db::ScalarString(
        nouvelle, QStringLiteral("SELECT CODIQUE FROM TENEURS_COMPTES WHERE PREDEFINI = 'O' AND LIBELLE = :l "
                                 "AND CODIQUE REGEXP '^[0-9]{7}$' ORDER BY TENEUR_ID LIMIT 1"),
        {{QStringLiteral("l"), kMayotte}});
    if (!codique.isEmpty()) {
        corrige = true;
        db::Run(ancienne, QStringLiteral("UPDATE TENEURS_COMPTES SET CODIQUE = :c WHERE LIBELLE = :l AND PREDEFINI = 'O'"),
                {{QStringLiteral("c"), codique}, {QStringLiteral("l"), kMayotteAvant}});
    }
    // Written last, after the corrections it vouches for. Running the updates again before this
    // row exists would only set the same values.
    if (corrige) db::Run(ancienne, QStringLiteral("INSERT INTO VERSIONS_BASE (VERSION) VALUES ('15.D')"));
}

// Copies the agency row through Copier. The join drops any AGENCES row whose establishment is
// attached to another agency, and CCP_ID is selected as NULL, so the previous base's link is not
// carried over.
void TdmAssistBasculementLedrin::MAJAgences() {
    Copie c;
    c.table = QStringLiteral("AGENCES");
    c.colonnes = {QStringLiteral("AGENCE_ID"),        QStringLiteral("DISQUETTE_BDF"), QStringLiteral("INSCRIT_AFCM"),
                  QStringLiteral("REPRESENTANT_TPG"), QStringLiteral("NO_AFCM"),       QStringLiteral("DATE_AFCM"),
                  QStringLiteral("GARANTIE_AFCM"),    QStringLiteral("CAUTION"),       QStringLiteral("CCP_ID")};
    // The agency is the establishment that is its own agency.
    c.source = QStringLiteral("SELECT A.AGENCE_ID, A.DISQUETTE_BDF, A.INSCRIT_AFCM, A.REPRESENTANT_TPG, A.NO_AFCM, "
                              "A.DATE_AFCM, A.GARANTIE_AFCM, A.CAUTION, NULL FROM AGENCES A JOIN ETABLISSEMENTS E ON "
                              "E.ETABLISSEMENT_ID = A.AGENCE_ID AND E.AGENCE_ID = E.ETABLISSEMENT_ID ORDER BY A.AGENCE_ID");
    // Copier requires a counter, but no identifier column is named for this table, so a local one
    // is passed and MaxIdCopie stays out of it.
    std::int64_t sansEffet = 0;
    Copier(ConnexionPour(QStringLiteral("qrAgencesOLD")), ConnexionPour(QStringLiteral("qrInsertAgence")), c, sansEffet);
}

// Attaches every establishment of the new base to the agency with the lowest identifier. It needs
// the rows of MAJAgences: with AGENCES empty, MIN gives NULL and every AGENCE_ID would be set to
// NULL.
void TdmAssistBasculementLedrin::MAJEtabAgence() {
    db::Run(ConnexionPour(QStringLiteral("qrEtabAgence")),
            QStringLiteral("UPDATE ETABLISSEMENTS SET AGENCE_ID = (SELECT MIN(AGENCE_ID) FROM AGENCES)"));
}

// Replaces the new base's keepers with those of the previous base, merging rows that share label,
// code and IBAN. Identifiers are kept, so deposit accounts can be copied afterwards without
// translating TENEUR_ID, provided the merged ones have been repointed here first.
void TdmAssistBasculementLedrin::MAJTeneurs() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrTeneursOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertTeneur"));
    db::Run(nouvelle, QStringLiteral("DELETE FROM TENEURS_COMPTES"));
    // The sort puts duplicates next to each other, which the single-key comparison below relies
    // on. Within a group PREDEFINI DESC places 'O' before 'N', then the lowest identifier comes
    // first. For example, with keeper 4 marked 'N' and keeper 9 marked 'O', otherwise identical, 9
    // is read first and kept, and accounts of 4 move to 9.
    auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT TENEUR_ID, LIBELLE, CODIQUE, IBAN, PREDEFINI FROM "
                                                        "TENEURS_COMPTES ORDER BY LIBELLE, CODIQUE, IBAN, PREDEFINI DESC, "
                                                        "TENEUR_ID"));
    QString cleAvant;
    bool premier = true;
    std::int64_t garde = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt();
        // Taken before the duplicate test, so the identifiers of merged keepers count towards the
        // maximum too.
        MaxIdCopie = std::max(MaxIdCopie, id);
        const QString libelle = Droite(q->Fields(1).AsString()), codique = Droite(q->Fields(2).AsString()),
                      iban = Droite(q->Fields(3).AsString()), predefini = Droite(q->Fields(4).AsString());
        // The 0x1F separator keeps field boundaries in the key: without it, label "AB" with code
        // "1" would equal label "A" with code "B1".
        const QString cle = libelle + QChar(0x1F) + codique + QChar(0x1F) + iban;
        if (!premier && cle == cleAvant) {
            // A duplicate: the previous base's deposit accounts follow the keeper kept.
            db::Run(ancienne, QStringLiteral("UPDATE COMPTES_DEPOTS SET TENEUR_ID = :g WHERE TENEUR_ID = :d"),
                    {{QStringLiteral("g"), Id(garde)}, {QStringLiteral("d"), Id(id)}});
            continue;
        }
        premier = false;
        cleAvant = cle;
        // Stays on the first row of the group, so a third or fourth duplicate is also repointed to
        // the keeper actually inserted.
        garde = id;
        // The spelling is corrected only for predefined keepers; a user's own label is copied as
        // typed. NULL codes and IBANs stay NULL instead of becoming empty text, and a blank
        // PREDEFINI becomes 'N'.
        db::Run(nouvelle,
                QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN, PREDEFINI) "
                               "VALUES (:id, :l, :c, :i, :p)"),
                {{QStringLiteral("id"), Id(id)},
                 {QStringLiteral("l"), predefini == QLatin1String("O") ? LibelleCorrige(libelle) : libelle},
                 {QStringLiteral("c"), q->Fields(2).IsNull() ? db::Value() : db::Value(codique)},
                 {QStringLiteral("i"), q->Fields(3).IsNull() ? db::Value() : db::Value(iban)},
                 {QStringLiteral("p"), predefini.isEmpty() ? QStringLiteral("N") : predefini}});
    }
}

// Copies deposit accounts with their identifiers, after MAJTeneurs has settled the keepers.
// Selection goes by the COMPTE_DEPOT_ID of an establishment with COMPTA_GENE 'O', not by the
// account's own ETABLISSEMENT_ID: an account that names an establishment but is referenced by no
// such row is left out.
void TdmAssistBasculementLedrin::MAJComptesDepots() {
    Copie c;
    c.table = QStringLiteral("COMPTES_DEPOTS");
    c.colonnes = QStringLiteral("COMPTE_DEPOT_ID ETABLISSEMENT_ID RIB BIC IBAN LIBELLE DOMICILIATION ICS ICS_UTILISE "
                                "CCP_TRESOR MONTANT_MAX TENEUR ACCORD_TPG TITULAIRE GUICHET_BDF REMETTANT_BDF "
                                "COMPENSATION_BDF EMETTEUR TENEUR_ID")
                     .split(QLatin1Char(' '));
    QStringList choisies;
    // Built from the same list as the target columns, so the selected values and the columns stay
    // in the same order when one is added.
    for (const QString& col : c.colonnes) choisies << QStringLiteral("D.") + col;
    // The deposit accounts of the general accounts' establishments, and those that belong to none.
    c.source = QStringLiteral("SELECT %1 FROM COMPTES_DEPOTS D WHERE D.ETABLISSEMENT_ID IS NULL OR EXISTS (SELECT 1 FROM "
                              "ETABLISSEMENTS E WHERE E.COMPTE_DEPOT_ID = D.COMPTE_DEPOT_ID AND E.COMPTA_GENE = 'O') "
                              "ORDER BY D.COMPTE_DEPOT_ID")
                   .arg(choisies.join(QStringLiteral(", ")));
    c.identifiant = QStringLiteral("COMPTE_DEPOT_ID");
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertCompteDepot"));
    // A keeper merged away points to the one kept (the previous base was repointed); one the new base
    // does not hold is left empty rather than named without a row.
    c.avant = [&nouvelle](Ligne& l) {
        const std::int64_t teneur = l.Entier(QStringLiteral("TENEUR_ID"));
        // A NULL keeper is left alone without a query. The check reads the new base, so it sees
        // the keepers just as MAJTeneurs left them.
        if (!l[QStringLiteral("TENEUR_ID")].isNull() &&
            !db::Exists(nouvelle, QStringLiteral("SELECT 1 FROM TENEURS_COMPTES WHERE TENEUR_ID = :t"),
                        {{QStringLiteral("t"), Id(teneur)}}))
            l[QStringLiteral("TENEUR_ID")] = db::Value();
        return true;
    };
    // MaxIdCopie is passed here, unlike in the agency copy, because this table names an identifier
    // column.
    Copier(ConnexionPour(QStringLiteral("qrComptesDepotsOLD")), nouvelle, c, MaxIdCopie);
}

// Restores each establishment's link to its deposit account, once MAJComptesDepots has filled the
// table. The EXISTS test means an account that was not copied leaves the establishment's present
// value untouched, and an establishment absent from the new base, or without COMPTA_GENE 'O'
// there, simply matches no row.
void TdmAssistBasculementLedrin::MAJEtabComptesDepots() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrEtabCompteDepot"));
    auto q = db::OpenStatement(ConnexionPour(QStringLiteral("qrEtabCompteDepotOLD")),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE "
                                              "COMPTA_GENE = 'O' AND COMPTE_DEPOT_ID IS NOT NULL ORDER BY ETABLISSEMENT_ID"));
    for (q->First(); !q->Eof(); q->Next())
        db::Run(nouvelle,
                QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = :d WHERE ETABLISSEMENT_ID = :e AND "
                               "COMPTA_GENE = 'O' AND EXISTS (SELECT 1 FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :d2)"),
                {{QStringLiteral("d"), Id(q->Fields(1).AsLargeInt())},
                 {QStringLiteral("e"), q->Fields(0).AsString()},
                 {QStringLiteral("d2"), Id(q->Fields(1).AsLargeInt())}});
}

// Copies the financial elements of establishments keeping general accounts, from 2013 onwards with
// that year included: a 2012 row is dropped, a 2013 row is copied.
void TdmAssistBasculementLedrin::MAJElementsFinanciers() {
    Copie c;
    c.table = QStringLiteral("ELEMENTS_FINANCIERS");
    c.colonnes = {QStringLiteral("ANNEE"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("CODE"), QStringLiteral("VALEUR")};
    c.source = QStringLiteral("SELECT F.ANNEE, F.ETABLISSEMENT_ID, F.CODE, F.VALEUR FROM ELEMENTS_FINANCIERS F JOIN "
                              "ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                              "WHERE F.ANNEE >= 2013 ORDER BY F.ANNEE, F.ETABLISSEMENT_ID, F.CODE");
    c.parLots = true;
    // The rows are keyed by year, establishment and code with no identifier column named, so the
    // counter is again a throwaway.
    std::int64_t sansEffet = 0;
    Copier(ConnexionPour(QStringLiteral("qrElementsFinanciersOLD")), ConnexionPour(QStringLiteral("qrInsertElement")), c,
           sansEffet);
}

// Rebuilds the SACD links with account identifiers of the new base. The previous identifiers are
// not reused: each is turned into an account number by a join, then looked up again by
// establishment and number, so the new base's accounts must exist beforehand.
void TdmAssistBasculementLedrin::MAJEtabCpteSacd() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrSacdOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertSacd"));
    // Returns the new base's account identifier, or -1 when the number is empty or no account is
    // found. Callers test for a negative value and skip the row, so no link is written to a
    // missing account.
    const auto compte = [this](const QString& etab, const QString& numero) -> std::int64_t {
        std::int64_t ref = 0, id = 0;
        if (numero.isEmpty()) return -1;
        return CompteCGNouvBase(etab, numero, ref, id) ? id : -1;
    };
    {
        auto q = db::OpenStatement(
            ancienne, QStringLiteral("SELECT S.SACD_ID, S.SUPPORT_ID, C.NUMERO FROM SACD_SUPPORTS S "
                                     "JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID AND A.COMPTA_GENE = 'O' "
                                     "JOIN ETABLISSEMENTS B ON B.ETABLISSEMENT_ID = S.SUPPORT_ID AND B.COMPTA_GENE = 'O' "
                                     "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = S.COMPTE_SACD_ID ORDER BY S.SACD_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            // The account is sought in the supporting establishment's books, not in those of the
            // SACD itself.
            const std::int64_t id = compte(q->Fields(1).AsString(), Droite(q->Fields(2).AsString()));
            if (id < 0) continue;
            db::Run(nouvelle,
                    QStringLiteral("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID, COMPTE_SACD_ID) VALUES (:s, :p, :c)"),
                    {{QStringLiteral("s"), q->Fields(0).AsString()},
                     {QStringLiteral("p"), q->Fields(1).AsString()},
                     {QStringLiteral("c"), Id(id)}});
        }
    }
    {
        auto q = db::OpenStatement(
            ancienne, QStringLiteral("SELECT S.SACD_ID, S.ETABLISSEMENT_ID, C.NUMERO, L.NUMERO FROM SACD_SANS_PJ S "
                                     "JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID AND A.COMPTA_GENE = 'O' "
                                     "JOIN ETABLISSEMENTS B ON B.ETABLISSEMENT_ID = S.ETABLISSEMENT_ID AND B.COMPTA_GENE = 'O' "
                                     "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = S.COMPTE_CG_ID "
                                     "LEFT JOIN COMPTES_CG L ON L.COMPTE_CG_ID = S.COMPTE_LIAISON_ID ORDER BY S.SACD_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString etab = q->Fields(1).AsString();
            const std::int64_t cg = compte(etab, Droite(q->Fields(2).AsString()));
            const std::int64_t liaison = compte(etab, Droite(q->Fields(3).AsString()));
            // Both accounts belong to the same establishment and both are required; if just one is
            // found, the whole row is dropped rather than inserted half filled.
            if (cg < 0 || liaison < 0) continue;
            db::Run(nouvelle,
                    QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID) "
                                   "VALUES (:s, :e, :c, :l)"),
                    {{QStringLiteral("s"), q->Fields(0).AsString()},
                     {QStringLiteral("e"), etab},
                     {QStringLiteral("c"), Id(cg)},
                     {QStringLiteral("l"), Id(liaison)}});
        }
    }
    {
        auto q = db::OpenStatement(
            ancienne, QStringLiteral("SELECT E.ETABLISSEMENT_ID, C.ETABLISSEMENT_ID, C.NUMERO FROM ETABLISSEMENTS E "
                                     "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = E.COMPTE_ETJUM_ID WHERE E.COMPTA_GENE = 'O' "
                                     "ORDER BY E.ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            // The lookup uses the establishment that owns the account, which may differ from the
            // one being updated. If establishment X points to an account held by Y, the number is
            // sought under Y and the result is stored on X.
            const std::int64_t id = compte(Droite(q->Fields(1).AsString()), Droite(q->Fields(2).AsString()));
            if (id < 0) continue;
            db::Run(nouvelle, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_ETJUM_ID = :c WHERE ETABLISSEMENT_ID = :e"),
                    {{QStringLiteral("c"), Id(id)}, {QStringLiteral("e"), q->Fields(0).AsString()}});
        }
    }
    // Runs last because it reads the SACD_SUPPORTS rows inserted above, as well as the agency
    // already copied. Only links supported by an agency count, and the lowest account is taken if
    // there are several: 12 and 40 give 12. Every establishment is updated, so one with no such
    // link gets NULL.
    db::Run(nouvelle, QStringLiteral("UPDATE ETABLISSEMENTS E SET COMPTE_SACD = (SELECT MIN(S.COMPTE_SACD_ID) FROM "
                                     "SACD_SUPPORTS S JOIN AGENCES A ON A.AGENCE_ID = S.SUPPORT_ID WHERE S.SACD_ID = "
                                     "E.ETABLISSEMENT_ID)"));
}

}  // namespace qor::torvane::rollover
