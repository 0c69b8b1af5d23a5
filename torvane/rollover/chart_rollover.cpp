// The chart of accounts of the new year: every general-accounting establishment's accounts built from
// the new reference plan and the previous year's accounts, their link accounts, and the accounts each
// establishment moves; the correspondence of a previous-year account with its new-year counterpart.
#include <QHash>
#include <QSet>

#include "framework/main_data_module.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// One account of the new reference plan. The flag decides whether the rebuilt number gets a "0"
// added, so it shapes the numbers of the accounts made from it.
struct CompteReference {
    std::int64_t id = 0;
    QString numero, libelle;
    bool subdivisable = false;
};

// One account an establishment held in the previous year, cut down to what the new one may take
// over: its number, its label and whether it was subdivided.
struct CompteAncien {
    QString numero, libelle;
    bool subdivise = false;
};

}  // namespace

// Finds an account of the new base by establishment and exact number, the pair that ties the two
// years together. The reference identifier comes out first and the account identifier second, both
// being integers the compiler would let a caller swap. When nothing matches, both are set to 0 and
// the result is false; only the first row found is read.
bool TdmAssistBasculementLedrin::CompteCGNouvBase(const QString& etablissement, const QString& numero,
                                                  std::int64_t& compteRefId, std::int64_t& compteId) {
    auto q = db::OpenStatement(ConnexionPour(QStringLiteral("qrCompteCGNouvBase")),
                               QStringLiteral("SELECT COMPTE_CG_ID, COMPTE_REFERENCE_ID FROM COMPTES_CG "
                                              "WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                               {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}});
    if (q->Eof()) {
        compteRefId = compteId = 0;
        return false;
    }
    compteId = q->Fields(0).AsLargeInt();
    compteRefId = q->Fields(1).AsLargeInt();
    return true;
}

// Goes from a previous-year identifier to the new one through establishment and number, since
// MAJComptesCG draws fresh identifiers and the old ones mean nothing in the new base. The result
// is -1 both when the previous account does not exist and when it has no counterpart, so callers
// test for a negative value.
std::int64_t TdmAssistBasculementLedrin::CompteNouvBaseId(std::int64_t compteAncien) {
    auto q = db::OpenStatement(ConnexionPour(QStringLiteral("qrCompteOLD")),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :id"),
                               {{QStringLiteral("id"), static_cast<long long>(compteAncien)}});
    if (q->Eof()) return -1;
    std::int64_t ref = 0, id = 0;
    return CompteCGNouvBase(Droite(q->Fields(0).AsString()), Droite(q->Fields(1).AsString()), ref, id) ? id : -1;
}

// The order matters: the link accounts are looked up among the new base's accounts and written
// onto them, so those rows must exist first.
void TdmAssistBasculementLedrin::MAJPlanComptable() {
    MAJComptesCG();
    MAJCompteAffectation();
}

// Works establishment by establishment: it loads the previous accounts and the numbers already
// present, draws up a list of candidates from the new plan, then inserts those whose number is
// still free. The two plans are read once beforehand because they serve each establishment alike.
// The link accounts are inserted empty and left to MAJCompteAffectation.
void TdmAssistBasculementLedrin::MAJComptesCG() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrComptesCG"));
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrComptesCGOLD"));

    // The new plan of the establishments (the base's whole reference chart, the accounts added by hand
    // included), with whether each account may be subdivided.
    std::vector<CompteReference> plan;
    {
        // The 'SUB' test sits in the join condition and not in a WHERE clause, so an account
        // without that authorisation still comes out, with a null in the fourth column. That null
        // is what makes it not subdivisable.
        auto q = db::OpenStatement(nouvelle,
                                   QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, R.NUMERO, R.LIBELLE, A.AUTORISATION_ID "
                                                  "FROM COMPTES_REFERENCES_PLAN R LEFT JOIN AUTORISE_COMPTE A ON "
                                                  "A.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'SUB' "
                                                  "ORDER BY R.NUMERO"));
        for (q->First(); !q->Eof(); q->Next())
            plan.push_back({q->Fields(0).AsLargeInt(), Droite(q->Fields(1).AsString()), Droite(q->Fields(2).AsString()),
                            !q->Fields(3).IsNull()});
    }
    // The previous plan by number, and the reference accounts a later one continues.
    QHash<QString, std::int64_t> ancienneReference;
    // Holds previous-plan identifiers that some row of that same plan names in COMPTE_EX_ANT. Such
    // an account gets one extra candidate below, besides those its previous accounts give.
    QSet<std::int64_t> continues;
    {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT COMPTE_REFERENCE_ID, NUMERO FROM COMPTES_REFERENCES_PLAN"));
        for (q->First(); !q->Eof(); q->Next()) ancienneReference.insert(Droite(q->Fields(1).AsString()), q->Fields(0).AsLargeInt());
        auto e = db::OpenStatement(ancienne, QStringLiteral("SELECT DISTINCT COMPTE_EX_ANT FROM COMPTES_REFERENCES_PLAN "
                                                            "WHERE COMPTE_EX_ANT IS NOT NULL"));
        for (e->First(); !e->Eof(); e->Next()) continues.insert(e->Fields(0).AsLargeInt());
    }

    // An establishment to build; type 3 is the annex, whose cash accounts are trimmed after the
    // insert.
    struct Etab {
        QString id;
        int type;
    };
    std::vector<Etab> etabs;
    {
        // A missing structure type is read as 1, so such an establishment is not treated as an
        // annex.
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT ETABLISSEMENT_ID, COALESCE(TYPE_STRUCTURE, 1) FROM "
                                                            "ETABLISSEMENTS WHERE COMPTA_GENE = 'O' ORDER BY ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) etabs.push_back({q->Fields(0).AsString(), q->Fields(1).AsInteger()});
    }

    TdmMain& dm = annee_.Main();
    for (const Etab& e : etabs) {
        // The establishment's previous accounts by reference account, in their order.
        QHash<std::int64_t, std::vector<CompteAncien>> anciens;
        {
            // Reading by identifier fixes the order within each reference account. That order
            // decides which candidate wins when two end up with the same number.
            auto q = db::OpenStatement(ancienne,
                                       QStringLiteral("SELECT COMPTE_REFERENCE_ID, NUMERO, LIBELLE, SUBDIVISION FROM COMPTES_CG "
                                                      "WHERE ETABLISSEMENT_ID = :e ORDER BY COMPTE_CG_ID"),
                                       {{QStringLiteral("e"), e.id}});
            // A previous account counts as subdivided unless its flag is "N" once trimmed and put
            // in capitals; an empty flag therefore counts as subdivided.
            for (q->First(); !q->Eof(); q->Next())
                anciens[q->Fields(0).AsLargeInt()].push_back(
                    {Droite(q->Fields(1).AsString()), Droite(q->Fields(2).AsString()),
                     q->Fields(3).AsString().trimmed().toUpper() != QLatin1String("N")});
        }
        // Starts with the numbers already in the new base and grows with each row prepared below,
        // so one test catches both an account that was there before and a duplicate within this
        // run.
        QSet<QString> numeros;
        {
            auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e"),
                                       {{QStringLiteral("e"), e.id}});
            for (q->First(); !q->Eof(); q->Next()) numeros.insert(Droite(q->Fields(0).AsString()));
        }
        // The accounts the plan gives, in its order; a number the establishment already holds is not
        // made twice.
        struct Candidat {
            // Points into the plan, which must not grow or be reordered while candidates exist; it
            // is complete before the first establishment is handled.
            const CompteReference* r;
            QString numero, libelle;
            bool subdivise;
        };
        std::vector<Candidat> candidats;
        // Collects without testing for duplicates. They are dropped later because a dropped
        // candidate must still draw its identifier.
        auto compte = [&](const CompteReference& r, const QString& numero, const QString& libelle, bool subdivise) {
            candidats.push_back({&r, numero, libelle, subdivise});
        };
        for (const CompteReference& r : plan) {
            // The plans are matched by number, and 0 stands for a number the previous plan did not
            // have. The establishment's accounts are then found through the previous plan's
            // identifier, not the new one.
            const std::int64_t d = ancienneReference.value(r.numero, 0);
            const auto it = d ? anciens.constFind(d) : anciens.constEnd();
            if (it == anciens.constEnd() || it->empty()) {
                // Nothing to take over, so the account comes from the plan alone. A subdivisable
                // "4111" is opened as "41110", marked subdivided; one that is not stays "4111".
                compte(r, r.subdivisable ? r.numero + QLatin1Char('0') : r.numero, r.libelle, r.subdivisable);
                continue;
            }
            // Placed ahead of the previous accounts, so its label wins on a clash. With a
            // subdivisable "6064" held undivided last year, this line proposes "60640" with the
            // plan's label; the loop below proposes "60640" again with the old label, and that
            // second one is dropped.
            if (continues.contains(d)) compte(r, r.numero + QLatin1Char('0'), r.libelle, true);
            for (const CompteAncien& o : *it) {
                // Three cases. A subdivided account keeps its own number and label. An undivided
                // one that the plan does not let be subdivided takes the plan's number and label,
                // so several of them collapse into one. An undivided one that may now be
                // subdivided keeps its label and gains a "0".
                if (o.subdivise)
                    compte(r, o.numero, o.libelle, true);
                else if (!r.subdivisable)
                    compte(r, r.numero, r.libelle, false);
                else
                    compte(r, o.numero + QLatin1Char('0'), o.libelle, true);
            }
        }
        // Each account draws its identifier as it always did (the generator's values, and so the
        // seed the new base keeps, stay the same); the establishment's accounts go in one statement.
        db::JsonRows lignes;
        for (const Candidat& c : candidats) {
            // Drawn before the duplicate test on purpose: three candidates of which one is a
            // duplicate use up three identifiers for two rows. MaxIdCopie follows the drawn value
            // even when no row carries it. Moving the test above this line would shift the
            // identifiers that come after.
            const std::int64_t id = dm.GetNewId();
            MaxIdCopie = std::max(MaxIdCopie, id);
            if (numeros.contains(c.numero)) continue;
            // The seven values are read back by position, '$[0]' to '$[6]', in the insert below,
            // so the two lists must change together. The class is the first character of the
            // reference number, not of the establishment's own.
            lignes.Add({static_cast<long long>(id), e.id, static_cast<long long>(c.r->id), c.numero, c.libelle,
                        c.subdivise ? QStringLiteral("O") : QStringLiteral("N"), c.r->numero.left(1)});
            numeros.insert(c.numero);
        }
        if (!lignes.Empty())
            db::Run(nouvelle,
                    QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, COMPTE_LIAISON, "
                                   "NUMERO, LIBELLE, SUBDIVISION, CLASSE) SELECT ID, ETAB, REF, NULL, NUMERO, LIBELLE, SUB, "
                                   "CLASSE FROM JSON_TABLE(:lignes, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', ETAB VARCHAR(4000) "
                                   "PATH '$[1]', REF BIGINT PATH '$[2]', NUMERO VARCHAR(4000) PATH '$[3]', LIBELLE "
                                   "VARCHAR(4000) PATH '$[4]', SUB VARCHAR(4000) PATH '$[5]', CLASSE VARCHAR(4000) PATH "
                                   "'$[6]')) J"),
                    {{QStringLiteral("lignes"), lignes.Text()}});
        // An annex keeps, of its cash accounts, those of its principal's cash (581).
        if (e.type == 3)
            db::Run(nouvelle,
                    QStringLiteral("DELETE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e AND CLASSE = '5' AND NUMERO NOT LIKE '581%'"),
                    {{QStringLiteral("e"), e.id}});
    }
}

// Carries the link between two accounts by reading both ends of it as establishment and number in
// the previous base. The linked account's establishment is read separately, so a link may cross
// establishments. Accounts without a link drop out of the join.
void TdmAssistBasculementLedrin::MAJCompteAffectation() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrUpdateCpteCG"));
    auto q = db::OpenStatement(ConnexionPour(QStringLiteral("qrCompteAffectationOLD")),
                               QStringLiteral("SELECT C.ETABLISSEMENT_ID, C.NUMERO, L.ETABLISSEMENT_ID, L.NUMERO FROM COMPTES_CG C "
                                              "JOIN COMPTES_CG L ON L.COMPTE_CG_ID = C.COMPTE_LIAISON ORDER BY C.COMPTE_CG_ID"));
    for (q->First(); !q->Eof(); q->Next()) {
        // The reference identifier is there because the lookup returns both; the link needs only
        // the account's.
        std::int64_t ref = 0, liaison = 0;
        // A link whose account has no counterpart stays empty.
        if (!CompteCGNouvBase(Droite(q->Fields(2).AsString()), Droite(q->Fields(3).AsString()), ref, liaison)) continue;
        // The account that receives the link is also found by its previous number. When the new
        // base has no account under that number, the update touches no row and raises no error.
        db::Run(nouvelle,
                QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = :l WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                {{QStringLiteral("l"), static_cast<long long>(liaison)},
                 {QStringLiteral("e"), Droite(q->Fields(0).AsString())},
                 {QStringLiteral("n"), Droite(q->Fields(1).AsString())}});
    }
}

// Fills the table in one statement from three sources: the establishment's own accounts, its
// support's under 'MVTPJ' and its agency's under 'MVTAG'. Its own need 'MVTET' only when they are
// of class 5 or begin with 185: "6064" passes without it, "5151" and "1851" do not. A type 3
// establishment enters only through its SACD_SANS_PJ rows. DISTINCT and the last NOT EXISTS keep
// an account reached twice, or already recorded, from being added again. The accounts must have
// been built before.
void TdmAssistBasculementLedrin::InitComptesMouvementes() {
    // Each establishment, with its support: an annex carried by an establishment without vouchers is
    // moved by that establishment's accounts too; any other is its own support.
    db::Run(ConnexionPour(QStringLiteral("qrInsertComptesMouvementes")),
            QStringLiteral(
                "INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) "
                "SELECT DISTINCT X.ETAB_ID, C.COMPTE_CG_ID FROM ("
                "  SELECT E.ETAB_ID, E.ETABLISSEMENT_ID, E.AGENCE_ID, E.ETABLISSEMENT_ID AS SUPPORT FROM ETABLISSEMENTS E "
                "  WHERE E.COMPTA_GENE = 'O' AND COALESCE(E.TYPE_STRUCTURE, 1) IN (1, 2) "
                "  UNION SELECT E.ETAB_ID, E.ETABLISSEMENT_ID, E.AGENCE_ID, S.ETABLISSEMENT_ID FROM ETABLISSEMENTS E "
                "  JOIN SACD_SANS_PJ S ON S.SACD_ID = E.ETABLISSEMENT_ID WHERE E.COMPTA_GENE = 'O' AND E.TYPE_STRUCTURE = 3"
                ") X JOIN COMPTES_CG C ON "
                "  (C.ETABLISSEMENT_ID = X.ETABLISSEMENT_ID AND (EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE "
                "     A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'MVTET') "
                "     OR (COALESCE(C.CLASSE, '') <> '5' AND C.NUMERO NOT LIKE '185%'))) "
                "  OR (C.ETABLISSEMENT_ID = X.SUPPORT AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE "
                "     A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'MVTPJ')) "
                "  OR (C.ETABLISSEMENT_ID = X.AGENCE_ID AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE "
                "     A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'MVTAG')) "
                "WHERE NOT EXISTS (SELECT 1 FROM COMPTES_MOUVEMENTES M WHERE M.ETAB_ID = X.ETAB_ID AND "
                "  M.COMPTE_CG_ID = C.COMPTE_CG_ID)"));
}

}  // namespace qor::torvane::rollover
