// Entry sheets of a cash office's receipts. Every value is bound; every write runs in the wizard's
// transaction (opened before the print) or, for the flags, in a transaction of its own.
#include "ledrin/receipts/posting/entry_sheets.h"

#include <QTime>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/accounting_entries.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::posting {

namespace {

// Follows a régie's receipts from pending to posted: it builds the tree and its grids, checks
// whether an edition may go ahead, then feeds the print and posts. The chosen establishment and
// régisseur sit in members that the pending read and several checks share. An edition loads its
// lines for the print; posting reads them again under lock, groups them by account, writes the
// ledger entries, inserts the sheet, attaches the lines and validates the receipts, in that order
// and in one transaction. A conflict with another workstation surfaces as a concurrency exception
// or, when taking the flags, as a plain refusal.
const QString kFlagE = QStringLiteral("E");
const QString kTypeFE = QStringLiteral("FE");

db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
QString L(const char* s) { return QString::fromUtf8(s); }

// The régie's receptions: their authorisation, régisseur and receipts.
const char* const kRegie =
    " FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
    "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
    "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID ";

// The line columns of the print and the posting. A receivable line takes the account and reference
// of the version named by `version`; a line without receivable its own.
QString colonnesLignes(const QString& version) {
    // Callers append their WHERE and ORDER BY directly to this text, so it must end with a blank.
    // `version` decides which state of a receivable is read: the current one for pending lines,
    // the one stored on the line for a printed sheet. The left joins keep a line whose receivable,
    // version or account is absent; its version id then comes back as 0.
    return QStringLiteral(
               "SELECT E.NUMERO, L.MONTANT, COALESCE(C.NUMERO, ''), COALESCE(G.NUMERO, ''), "
               "COALESCE(CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END, ''), E.TIREUR, "
               "R.NUMERO_JOURNAL, E.DATE_SAISIE, E.ETAT, R.RECEPTION_VAVUV_ID, G.COMPTE_CG_ID, "
               "COALESCE(HR.COMPTE_SUIVI_ID, 0), COALESCE(HR.COMPTE_HABILITATION_ID, 0), "
               "COALESCE(V.VERSION_CREANCE_ID, 0), L.LIGNE_ENCAISSEMENT_ID, E.ENCAISSEMENT_VAVUV_ID, "
               "CASE WHEN L.CREANCE_ID IS NULL THEN 1 ELSE 0 END "
               "FROM LIGNES_ENCAISSEMENTS L "
               "JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID "
               "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
               "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
               "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID "
               "LEFT JOIN HABILITATIONS_REGIES_RECETTES HR ON HR.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
               "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
               "LEFT JOIN VERSIONS_CREANCES V ON ") +
           version +
           QStringLiteral(
               " LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID "
               "ELSE V.COMPTE_CG_ID END ");
}

// Fields are read by position, 0 to 16, in the order of the select list in colonnesLignes: both
// must change together. Account numbers are trimmed, so padding cannot split a group in
// PreparerComptes. A null account becomes 0, which `ligne` later refuses.
std::vector<LigneFE> lireLignes(db::Query& q) {
    std::vector<LigneFE> r;
    for (q.First(); !q.Eof(); q.Next()) {
        LigneFE l;
        l.numeroEncaissement = q.Fields(0).AsInteger();
        l.montant = q.Fields(1).AsCurrency();
        l.numeroCreance = q.Fields(2).AsString().trimmed();
        l.numeroCompte = q.Fields(3).AsString().trimmed();
        l.reference = q.Fields(4).AsString().trimmed();
        l.tireur = q.Fields(5).AsString().trimmed();
        l.numeroJournal = q.Fields(6).AsInteger();
        if (!q.Fields(7).IsNull()) l.dateSaisie = q.Fields(7).AsDate();
        l.etat = q.Fields(8).AsString().trimmed();
        l.receptionId = q.Fields(9).AsLargeInt();
        l.compteId = q.Fields(10).IsNull() ? 0 : q.Fields(10).AsLargeInt();
        l.compteSuiviId = q.Fields(11).AsLargeInt();
        l.compteHabilitationId = q.Fields(12).AsLargeInt();
        l.versionCreanceId = q.Fields(13).AsLargeInt();
        l.ligneId = q.Fields(14).AsLargeInt();
        l.encaissementId = q.Fields(15).AsLargeInt();
        l.marqueur = q.Fields(16).AsInteger();
        r.push_back(std::move(l));
    }
    return r;
}

// Recognises the two errors that mean another user got there first. Casting pointers gives null,
// not an exception, when the type differs. Callers turn a match into EDBMAJDeadLock or a refusal
// and let other errors through unchanged.
bool conflit(const db::DbError& e) {
    return dynamic_cast<const db::DbDuplicateKey*>(&e) != nullptr || dynamic_cast<const db::DbConflict*>(&e) != nullptr;
}

}  // namespace

TdmVisuEncFichesEcritures::TdmVisuEncFichesEcritures(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session) {}

TdmVisuEncFichesEcritures::~TdmVisuEncFichesEcritures() = default;

// ---- tree and grids --------------------------------------------------------------------------------

std::vector<TNoeudFE> TdmVisuEncFichesEcritures::ConstruireArbre() {
    // A flat list in which the last member of a node is the index of its parent, -1 for the root,
    // so nodes cannot be reordered once added. With one régie and two sheets: root at 0, régie at
    // 1, "en attente" at 2, "édité" at 3, and the sheets at 4 and 5 with parent 3.
    std::vector<TNoeudFE> noeuds;
    noeuds.push_back({QString(), QString(), -1, 0, -1, QStringLiteral("Les Fiches Ecritures"), -1});
    dm_.LectureCoherente([&] {
        // The lists keep to the establishments of the user's agency.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT H.ETABLISSEMENT_ID, RG.NOM, F.NUMERO, F.FICHE_ENCAISSEMENT_ID "
                           "FROM RECEPTIONS_VAVUV R "
                           "LEFT JOIN FICHES_ENCAISSEMENTS F ON F.RECEPTION_VAVUV_ID = R.RECEPTION_VAVUV_ID AND F.TYPE = 'FE' "
                           "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
                           "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID "
                           "JOIN ENCAISSEMENTS_VAVUV E ON E.RECEPTION_VAVUV_ID = R.RECEPTION_VAVUV_ID "
                           "JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
                           "WHERE E.ETAT <> 'R' AND (:agence = '' OR ET.AGENCE_ID = :agence) "
                           "ORDER BY H.ETABLISSEMENT_ID, RG.NOM, F.NUMERO DESC"),
            {{QStringLiteral("agence"), session_.agence}});
        QString cle;
        // The query gives one row per receipt, sorted by régie and then by sheet number. A change
        // of key therefore opens a régie, and the repeats of a sheet are adjacent: ten receipts on
        // sheet 4 give ten rows and one node.
        int edite = -1, numeroPrecedent = -1;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString etab = q->Fields(0).AsString().trimmed(), nom = q->Fields(1).AsString().trimmed();
            const QString k = etab + QStringLiteral(" - ") + nom;
            if (k != cle) {
                cle = k;
                const int regie = static_cast<int>(noeuds.size());
                noeuds.push_back({etab, nom, -1, 1, -1, QStringLiteral("Régie ") + k, 0});
                noeuds.push_back({etab, nom, -1, 2, -1, QStringLiteral("en attente"), regie});
                edite = static_cast<int>(noeuds.size());
                noeuds.push_back({etab, nom, -1, 3, -1, QStringLiteral("édité"), regie});
                // Two régies may both have a sheet 1: without this reset the second would lose its
                // node whenever its first number equals the last one of the régie before.
                numeroPrecedent = -1;
            }
            // A reception without an entry sheet has done its part by opening the régie's headings
            // above.
            if (q->Fields(3).IsNull() || q->Fields(3).AsLargeInt() == 0) continue;
            const int numero = q->Fields(2).AsInteger();
            if (numero == numeroPrecedent) continue;
            numeroPrecedent = numero;
            noeuds.push_back({etab, nom, numero, 4, q->Fields(3).AsLargeInt(),
                              QStringLiteral("FE n°") + QString::number(numero), edite});
        }
    });
    return noeuds;
}

// Fills the grid by node type: 2 gives the pending lines of a régie, 4 the lines of a printed
// sheet, 1 and 3 the sheets of one régie, the root the sheets of the agency. `total` adds up line
// amounts in the first two cases and journal totals in the others.
GrilleFE TdmVisuEncFichesEcritures::OuvrirGrille(const TNoeudFE& noeud) {
    GrilleFE g;
    if (noeud.type == 2) {
        // The pending read takes the régie from these members, not from the node, so they must be
        // set before lireLignesEnAttente is called below. Opening another kind of node leaves the
        // last choice in place.
        Etablissement = noeud.etablissement;
        NomRegisseur = noeud.regisseur;
    }
    dm_.LectureCoherente([&] {
        auto& c = dm_.MyConnection();
        if (noeud.type == 2 || noeud.type == 4) {
            if (noeud.type == 2) {
                g.lignes = lireLignesEnAttente(false, true);
            } else {
                // Found by the sheet id that posting stamped on the lines, with the version
                // recorded then: a later version of the receivable does not change what is shown.
                auto q = db::OpenStatement(
                    c,
                    colonnesLignes(QStringLiteral("V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID")) +
                        QStringLiteral("WHERE L.FICHE_ETAB_ID = :f ORDER BY E.NUMERO, L.LIGNE_ENCAISSEMENT_ID"),
                    {{QStringLiteral("f"), I(noeud.fiche)}});
                g.lignes = lireLignes(*q);
            }
            for (const auto& l : g.lignes) g.total += l.montant;
            return;
        }
        g.fiches = true;
        const bool regie = noeud.type == 1 || noeud.type == 3;
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT F.ETABLISSEMENT_ID, RG.NOM, F.NUMERO, R.TOTAL_JOURNAL, F.FICHE_ENCAISSEMENT_ID "
                           "FROM FICHES_ENCAISSEMENTS F JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = F.RECEPTION_VAVUV_ID "
                           "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
                           "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID "
                           "JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID "
                           "WHERE F.TYPE = 'FE' AND F.DATE_EDITION IS NOT NULL AND (:agence = '' OR ET.AGENCE_ID = :agence) ") +
                (regie ? QStringLiteral("AND H.ETABLISSEMENT_ID = :e AND RG.NOM = :n ") : QString()) +
                QStringLiteral("ORDER BY F.ETABLISSEMENT_ID, RG.NOM, F.NUMERO DESC"),
            regie ? db::NamedValues{{QStringLiteral("agence"), session_.agence},
                                    {QStringLiteral("e"), noeud.etablissement},
                                    {QStringLiteral("n"), noeud.regisseur}}
                  : db::NamedValues{{QStringLiteral("agence"), session_.agence}});
        for (q->First(); !q->Eof(); q->Next()) {
            FicheFE f;
            f.etablissement = q->Fields(0).AsString().trimmed();
            f.regisseur = q->Fields(1).AsString().trimmed();
            f.numero = q->Fields(2).AsInteger();
            f.totalJournal = q->Fields(3).AsCurrency();
            f.fiche = q->Fields(4).AsLargeInt();
            g.total += f.totalJournal;
            g.listeFiches.push_back(std::move(f));
        }
    });
    return g;
}

// Shared by the grid, the account check, the print and the posting, so that they agree on what is
// pending. `parEncaissement` sorts by receipt for display; the other order, by account, is the one
// PreparerComptes relies on. `verrou` adds FOR UPDATE, whose row locks last until the transaction
// ends, so it has its use inside one.
std::vector<LigneFE> TdmVisuEncFichesEcritures::lireLignesEnAttente(bool verrou, bool parEncaissement) {
    // A pending line is on a receivable with a current version, or carries an account of its own; a
    // line already on a sheet is never posted twice, whatever its receipt says.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        colonnesLignes(QStringLiteral("V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N'")) +
            QStringLiteral("WHERE H.ETABLISSEMENT_ID = :e AND RG.NOM = :n AND E.DATE_VALIDATION IS NULL AND E.ETAT <> 'R' "
                           "AND L.FICHE_ETAB_ID IS NULL "
                           "AND ((L.CREANCE_ID IS NOT NULL AND V.VERSION_CREANCE_ID IS NOT NULL) "
                           "OR (L.CREANCE_ID IS NULL AND L.COMPTE_CG_ID IS NOT NULL)) ") +
            (parEncaissement ? QStringLiteral("ORDER BY E.NUMERO, L.LIGNE_ENCAISSEMENT_ID")
                             : QStringLiteral("ORDER BY G.NUMERO, E.NUMERO, L.LIGNE_ENCAISSEMENT_ID")) +
            (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("e"), Etablissement}, {QStringLiteral("n"), NomRegisseur}});
    return lireLignes(*q);
}

// ---- checks --------------------------------------------------------------------------------------

bool TdmVisuEncFichesEcritures::ControleValidationSession(const QString& etablissement) {
    // False as soon as one of the establishments to be written to holds a 'G' entry validated
    // after the working date. For a service annexe the support is tested as well, since
    // GenererEcritures writes there too.
    for (const QString& e : etablissementsEcrits(etablissement))
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :e AND VALEURS = 'G' "
                                      "AND DATE_VALIDATION > :d LIMIT 1"),
                       {{QStringLiteral("e"), e}, {QStringLiteral("d"), session_.dateTravail}}))
            return false;
    return true;
}

// True when the régie has no unvalidated receipt in state 'R'. The pending read skips such
// receipts silently, so this check is what tells the caller that some would be left out.
bool TdmVisuEncFichesEcritures::ControleEncaissementsAModifier() {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1") + L(kRegie) +
                           QStringLiteral("WHERE H.ETABLISSEMENT_ID = :e AND RG.NOM = :n AND E.ETAT = 'R' "
                                          "AND E.DATE_VALIDATION IS NULL LIMIT 1"),
                       {{QStringLiteral("e"), Etablissement}, {QStringLiteral("n"), NomRegisseur}});
}

// True when no sheet is dated after the working date. Entry sheets are tested for this régie,
// daily sheets for the whole establishment.
bool TdmVisuEncFichesEcritures::ControleDateFiches(const QString& etablissement, const QString& regisseur) {
    // Edition dates carry a time of day, so the limit is the last second of the working date: a
    // sheet printed that day at 15:00 passes, one from the next morning refuses.
    const QDateTime limite(session_.dateTravail, QTime(23, 59, 59));
    auto& c = dm_.MyConnection();
    if (db::Exists(c,
                   QStringLiteral("SELECT 1 FROM FICHES_ENCAISSEMENTS F "
                                  "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = F.RECEPTION_VAVUV_ID "
                                  "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
                                  "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID "
                                  "WHERE F.TYPE = 'FE' AND H.ETABLISSEMENT_ID = :e AND RG.NOM = :n "
                                  "AND F.DATE_EDITION > :l LIMIT 1"),
                   {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), regisseur}, {QStringLiteral("l"), limite}}))
        return false;
    return !db::Exists(c,
                       QStringLiteral("SELECT 1 FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = :e "
                                      "AND TYPE IN ('FQE', 'FQEPO') AND DATE_EDITION > :l LIMIT 1"),
                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("l"), limite}});
}

// Returns the refusal text, or an empty string when at most one reception is waiting. Poster calls
// it after locking the lines, because the sheet records one reception and
// ValiderEncaissementsVavuv validates by that reception. Two receptions that share journal 12 are
// refused too, and listed as "12, 12".
QString TdmVisuEncFichesEcritures::ControleReceptionUnique() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               // Two receptions may carry the same journal number: the sheet records one reception, and a
                               // line already on a sheet is not pending.
                               QStringLiteral("SELECT DISTINCT R.NUMERO_JOURNAL, R.RECEPTION_VAVUV_ID") + L(kRegie) +
                                   QStringLiteral("JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_VAVUV_ID = "
                                                  "E.ENCAISSEMENT_VAVUV_ID AND L.FICHE_ETAB_ID IS NULL "
                                                  "WHERE H.ETABLISSEMENT_ID = :e AND RG.NOM = :n AND E.DATE_VALIDATION IS NULL "
                                                  "AND E.ETAT <> 'R' ORDER BY 1, 2"),
                               {{QStringLiteral("e"), Etablissement}, {QStringLiteral("n"), NomRegisseur}});
    if (q->RecordCount() <= 1) return {};
    QStringList numeros;
    for (q->First(); !q->Eof(); q->Next()) numeros << q->Fields(0).AsString();
    return QStringLiteral("Edition impossible. Des encaissements de plusieurs journaux de la régie sont en attente "
                          "(journaux n° %1) : une fiche d'écritures ne porte qu'un journal.")
        .arg(numeros.join(QStringLiteral(", ")));
}

// Returns why the posting cannot be written, or an empty string, also when no line is pending. The
// régie's own accounts come from the last pending line. The later checks concern structure 3
// alone, which is posted in the service's books and in its support's. GenererEcritures calls this
// before its first entry, then fetches the same support and accounts without testing for them
// again.
QString TdmVisuEncFichesEcritures::ControleComptes() {
    const std::vector<LigneFE> lignes = lireLignesEnAttente(false);
    if (lignes.empty()) return {};
    const LigneFE& derniere = lignes.back();
    if (derniere.compteHabilitationId == 0)
        return QStringLiteral("Comptabilisation impossible : le compte de la régie %1 n'est pas renseigné.")
            .arg(NomRegisseur);
    if (derniere.compteSuiviId == 0)
        return QStringLiteral("Comptabilisation impossible : le compte de suivi de la régie %1 n'est pas renseigné.")
            .arg(NomRegisseur);
    auto& c = dm_.MyConnection();
    const std::int64_t structure =
        db::ScalarInteger(c, QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                          {{QStringLiteral("e"), Etablissement}});
    if (structure != 3) return {};
    if (db::ScalarString(c, QStringLiteral("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = :e"),
                         {{QStringLiteral("e"), Etablissement}})
            .trimmed()
            .isEmpty())
        return QStringLiteral("Comptabilisation impossible : le service annexe %1 n'a pas d'établissement support.")
            .arg(Etablissement);
    if (db::ScalarInteger(c,
                          QStringLiteral("SELECT S.COMPTE_CG_ID FROM SACD_SANS_PJ S JOIN COMPTES_CG G "
                                         "ON G.COMPTE_CG_ID = S.COMPTE_CG_ID WHERE S.SACD_ID = :e"),
                          {{QStringLiteral("e"), Etablissement}}) == 0)
        return QStringLiteral("Comptabilisation impossible : le compte du service annexe %1 chez son support "
                              "(SACD_SANS_PJ) n'est pas renseigné.")
            .arg(Etablissement);
    // ORDER BY with LIMIT 1 settles on the first account number when several have this function.
    // GenererEcritures uses the same query, so the account checked here is the one posted.
    if (db::ScalarInteger(c,
                          QStringLiteral("SELECT G.COMPTE_CG_ID FROM COMPTES_CG G JOIN COMPTES_REFERENCES_PLAN P ON P.NUMERO = G.NUMERO "
                                         "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID "
                                         "AND F.FONCTION_ID = 'TRSRV' WHERE G.ETABLISSEMENT_ID = :e ORDER BY G.NUMERO LIMIT 1"),
                          {{QStringLiteral("e"), Etablissement}}) == 0)
        return QStringLiteral("Comptabilisation impossible : le service annexe %1 n'a pas de compte de trésorerie "
                              "des services (TRSRV).")
            .arg(Etablissement);
    return {};
}

// ---- generation flag -----------------------------------------------------------------------------

QStringList TdmVisuEncFichesEcritures::EtablissementsEcrits() { return etablissementsEcrits(Etablissement); }

// Lists the establishments an edition writes to: the one given and, for structure 3, its support
// when it has another one. A service S1 backed by E1 gives S1, E1; an ordinary establishment gives
// itself alone. The flags and ControleValidationSession both go by this list.
QStringList TdmVisuEncFichesEcritures::etablissementsEcrits(const QString& etablissement) {
    QStringList r{etablissement};
    auto& c = dm_.MyConnection();
    if (db::ScalarInteger(c, QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                          {{QStringLiteral("e"), etablissement}}) == 3) {
        const QString support =
            db::ScalarString(c, QStringLiteral("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = :e"),
                             {{QStringLiteral("e"), etablissement}})
                .trimmed();
        if (!support.isEmpty() && support != etablissement) r << support;
    }
    return r;
}

// Takes the generation flag for the whole list of establishments or for none. True means the flags
// are held, also when they were already; false means one was taken elsewhere. If a service annexe
// gets its flag but its support is refused, the first flag is given back before returning.
bool TdmVisuEncFichesEcritures::PoserFlagGenAuto() {
    if (FlagPose()) return true;
    const QStringList etablissements = EtablissementsEcrits();
    QStringList poses;
    // Runs on each way out that fails. An error from the rollback is swallowed so that it cannot
    // replace the one that `throw;` is about to pass on.
    auto rendre = [&] {
        // The flags live in a work table the rollback does not undo: give back those taken.
        for (const QString& e : poses) dm_.LibererFlag(e, kFlagE);
        try {
            dm_.Rollback();
        } catch (...) {
        }
    };
    try {
        dm_.StartTrans(true);
        for (const QString& e : etablissements) {
            // The result of PoserFlag counts as well as the test before it, since another
            // workstation can take the flag between the two calls.
            if (dm_.ExisteFlag(e, kFlagE) || !dm_.PoserFlag(e, kFlagE)) {
                rendre();
                return false;
            }
            poses << e;
        }
        dm_.CommitTrans();
    } catch (const db::DbError& e) {
        rendre();
        if (conflit(e)) return false;
        throw;
    } catch (const EConcurrence&) {
        rendre();
        return false;
    } catch (...) {
        rendre();
        throw;
    }
    flags_ = poses;
    return true;
}

void TdmVisuEncFichesEcritures::libereFlagGenAuto() {
    if (flags_.isEmpty()) return;
    const QStringList poses = flags_;
    flags_.clear();
    try {
        if (!dm_.InTransaction()) dm_.StartTrans(true);
        for (const QString& e : poses) dm_.LibererFlag(e, kFlagE);
        dm_.CommitTrans();
    } catch (const db::DbError& e) {
        try {
            dm_.Rollback();
        } catch (...) {
        }
        if (conflit(e))
            throw EDBMAJDeadLock(L("Des écritures sont modifiées par un autre utilisateur. [libereFlagGenAuto]"));
        throw;
    }
}

// ---- edition -------------------------------------------------------------------------------------

bool TdmVisuEncFichesEcritures::OuvrirEditionTenue() {
    // An edition left from before is dropped first, with its transaction. `edition_` is created
    // only when there are lines, so a false result leaves no edition held. After a true one, the
    // caller ends with ValiderEdition or AbandonnerEdition.
    AbandonnerEdition();
    if (!OuvrirEdition()) return false;
    edition_.emplace(dm_);
    return true;
}

void TdmVisuEncFichesEcritures::ValiderEdition() {
    if (!edition_) throw EQorError(L("Aucune FE à éditer. Pensez à rafraîchir votre affichage."));
    try {
        // A failure in the posting or in the commit takes back the entries, the sheet and the
        // validation dates together, then passes the error on.
        Poster();
        edition_->Commit();
    } catch (...) {
        AbandonnerEdition();
        throw;
    }
    edition_.reset();
}

void TdmVisuEncFichesEcritures::AbandonnerEdition() {
    // The held edition goes first, then a transaction still open on dm_ is rolled back. The test
    // does not ask who opened it, so this must not be called in the middle of other work on the
    // same data module.
    edition_.reset();
    if (dm_.InTransaction()) dm_.Rollback();
}

bool TdmVisuEncFichesEcritures::OuvrirEdition() {
    lignes_ = lireLignesEnAttente(false);
    return !lignes_.empty();
}

// Loads a printed sheet into the same `lignes_` an edition uses, in account order for the print.
// Done while an edition is held, it replaces the edition's lines; Poster would then find them
// different from the pending ones and refuse.
bool TdmVisuEncFichesEcritures::OuvrirReedition(std::int64_t fiche) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               colonnesLignes(QStringLiteral("V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID")) +
                                   QStringLiteral("WHERE L.FICHE_ETAB_ID = :f ORDER BY G.NUMERO, E.NUMERO, L.LIGNE_ENCAISSEMENT_ID"),
                               {{QStringLiteral("f"), I(fiche)}});
    lignes_ = lireLignes(*q);
    return !lignes_.empty();
}

int TdmVisuEncFichesEcritures::NumeroJournalImpression() const {
    return lignes_.empty() ? 0 : lignes_.back().numeroJournal;
}

// The address comes from the database but the régie's account from the loaded lines: OuvrirEdition
// or OuvrirReedition must run first, otherwise the account is looked up with id 0. An unknown
// establishment leaves the address members as constructed.
EnTeteFE TdmVisuEncFichesEcritures::EnTete(const QString& etablissement, const QString& regisseur) {
    EnTeteFE t;
    t.etablissement = etablissement;
    t.regisseur = regisseur;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE FROM ETABLISSEMENTS "
                                              "WHERE ETABLISSEMENT_ID = :e"),
                               {{QStringLiteral("e"), etablissement}});
    if (!q->IsEmpty()) {
        t.patronyme = q->Fields(0).AsString().trimmed();
        t.adresse1 = q->Fields(1).AsString().trimmed();
        t.adresse2 = q->Fields(2).AsString().trimmed();
        t.codePostal = q->Fields(3).AsString().trimmed();
        t.ville = q->Fields(4).AsString().trimmed();
    }
    const std::int64_t compte = lignes_.empty() ? 0 : lignes_.back().compteHabilitationId;
    t.numeroCompteRegie = db::ScalarString(dm_.MyConnection(),
                                           QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :c"),
                                           {{QStringLiteral("c"), I(compte)}})
                              .trimmed();
    return t;
}

// ---- posting -------------------------------------------------------------------------------------

void TdmVisuEncFichesEcritures::PreparerComptes() {
    // Folds the lines into one item per account, then one total item that also carries the régie's
    // accounts and the reception. Lines of 10 and 15 on account A and 5 on account B give 25, 5
    // and a last item of 30. The posting steps reach that item by comptes_.back(), so it must stay
    // last.
    comptes_.clear();
    TFEReport total;
    total.estTotal = true;
    for (const LigneFE& l : lignes_) {
        // Comparing with the last group is enough because the lines come in account order; in
        // another order an account would get two groups.
        if (comptes_.empty() || comptes_.back().numeroCompte != l.numeroCompte) {
            TFEReport g;
            g.compte = l.compteId;
            g.numeroCompte = l.numeroCompte;
            comptes_.push_back(g);
        }
        comptes_.back().totalGroupe += l.montant;
        total.totalGeneral += l.montant;
    }
    // Poster has made sure that a single reception is pending, so the last line can speak for the
    // others.
    if (!lignes_.empty()) {
        total.compteRegie = lignes_.back().compteHabilitationId;
        total.compteSuivi = lignes_.back().compteSuiviId;
        total.reception = lignes_.back().receptionId;
    }
    total.etablissement = Etablissement.trimmed();
    total.regisseur = NomRegisseur.trimmed();
    comptes_.push_back(total);
}

std::int64_t TdmVisuEncFichesEcritures::nouvelleEcriture(const QString& etablissement) {
    // CreerEcriture takes no establishment: it is passed through a copy of the session, and
    // session_ keeps the user's own.
    SessionContext autre = session_;
    autre.etablissementId = etablissement;
    ledger::TdmEcritures ecritures(dm_, autre);
    try {
        // Read just before the insert: the entries of one posting take consecutive numbers.
        const std::int64_t id = ecritures.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("EN"),
                                                        ecritures.GetMaxNumeroBrouillard(QLatin1Char('G')) + 1);
        ecritures_.push_back(id);
        return id;
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Des écritures sont modifiées par un autre utilisateur. [insertEcritureBrouillard]"));
        throw;
    }
}

void TdmVisuEncFichesEcritures::ligne(const QString& etablissement, std::int64_t ecriture, std::int64_t compte,
                                      bool credit, Currency montant, const QString& reference, int numero) {
    // A missing account arrives here as 0. It is stopped before the line is written, and the
    // exception makes ValiderEdition roll back the entries already made.
    if (compte <= 0) throw EQorError(L("Comptabilisation impossible : une ligne d'écriture serait sans compte."));
    SessionContext autre = session_;
    autre.etablissementId = etablissement;
    ledger::TdmEcritures ecritures(dm_, autre);
    try {
        ecritures.CreerLigne(ecriture, compte, credit, montant, reference.left(30), numero);
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Des écritures sont modifiées par un autre utilisateur. [insertLigneEcriture]"));
        throw;
    }
}

void TdmVisuEncFichesEcritures::GenererEcritures() {
    // Moves the total in two stages: from the régie's account to compteSuivi, then from
    // compteSuivi to the credited accounts. compteSuivi is credited and debited with the same
    // total, so the posting leaves its balance unchanged.
    ecritures_.clear();
    if (comptes_.empty() || !comptes_.back().estTotal) PreparerComptes();
    const TFEReport& total = comptes_.back();
    const Currency t = total.totalGeneral;
    // Groups of 20 and -20 add up to zero and are refused here, as is an empty set of lines.
    if (t.isZero()) throw EQorError(L("Comptabilisation impossible : le total des encaissements de la régie est nul."));
    // Must run before insertFicheEncaissement: the check reads the pending lines again, and once
    // they carry a sheet id it would find none and refuse nothing.
    if (const QString refus = ControleComptes(); !refus.isEmpty()) throw EQorError(refus);
    const QString e = total.etablissement;
    auto& c = dm_.MyConnection();
    const QString numeroRegie =
        db::ScalarString(c, QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :c"),
                         {{QStringLiteral("c"), I(total.compteRegie)}})
            .trimmed();
    // `ligne` cuts the reference to 30 characters. The fixed text takes 8 + 4 and the date 10,
    // which leaves 8 for the account number.
    const QString r = QStringLiteral("FE.ZID. ") + numeroRegie + QStringLiteral(" AU ") +
                      session_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"));
    const bool sacd =
        db::ScalarInteger(c, QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                          {{QStringLiteral("e"), e}}) == 3;
    if (sacd) {
        const QString s = db::ScalarString(c, QStringLiteral("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = :e"),
                                           {{QStringLiteral("e"), e}})
                              .trimmed();
        const std::int64_t a1 = db::ScalarInteger(
            c, QStringLiteral("SELECT COMPTE_CG_ID FROM SACD_SANS_PJ WHERE SACD_ID = :e"), {{QStringLiteral("e"), e}});
        const std::int64_t a2 = db::ScalarInteger(
            c,
            QStringLiteral("SELECT G.COMPTE_CG_ID FROM COMPTES_CG G JOIN COMPTES_REFERENCES_PLAN P ON P.NUMERO = G.NUMERO "
                           "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'TRSRV' "
                           "WHERE G.ETABLISSEMENT_ID = :e ORDER BY G.NUMERO LIMIT 1"),
            {{QStringLiteral("e"), e}});
        // The support debits the régie's account and credits the service's account with it; the
        // service debits its TRSRV account and credits compteSuivi. Each of the two entries
        // balances at t within its own establishment.
        const std::int64_t support = nouvelleEcriture(s);
        ligne(s, support, total.compteRegie, false, t, r, 1);
        ligne(s, support, a1, true, t, r, 2);
        const std::int64_t service = nouvelleEcriture(e);
        ligne(e, service, a2, false, t, r, 1);
        ligne(e, service, total.compteSuivi, true, t, r, 2);
    } else {
        const std::int64_t regie = nouvelleEcriture(e);
        ligne(e, regie, total.compteRegie, false, t, r, 1);
        ligne(e, regie, total.compteSuivi, true, t, r, 2);
    }
    const std::int64_t repartition = nouvelleEcriture(e);
    ligne(e, repartition, total.compteSuivi, false, t, r, 1);
    int numero = 2;
    for (const TFEReport& g : comptes_) {
        if (g.estTotal || g.totalGroupe.isZero()) continue;
        ligne(e, repartition, g.compte, true, g.totalGroupe, r, numero++);
    }
}

// Inserts the sheet, attaches the printed lines to it and returns its id. The reception comes from
// comptes_ and the lines from `lignes_`, so PreparerComptes must have run. Both steps belong to
// the caller's transaction.
std::int64_t TdmVisuEncFichesEcritures::insertFicheEncaissement(const QString& etablissement, const QString& type) {
    auto& c = dm_.MyConnection();
    const std::int64_t fiche = dm_.GetNewId();
    const std::int64_t edition = dm_.GetNewId();
    const std::int64_t reception = comptes_.empty() ? 0 : comptes_.back().reception;
    try {
        // Numbers run from 1 for each establishment and type: after sheet 7 comes 8.
        const std::int64_t numero = db::ScalarInteger(
            c,
            QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM FICHES_ENCAISSEMENTS "
                           "WHERE ETABLISSEMENT_ID = :e AND TYPE = :t"),
            {{QStringLiteral("e"), etablissement}, {QStringLiteral("t"), type}});
        // Two workstations giving the same number: the unique key refuses the second at once.
        db::Run(c,
                QStringLiteral("SET STATEMENT innodb_lock_wait_timeout = 1 FOR "
                               "INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, "
                               "NUMERO, TYPE, VALIDE, RECEPTION_VAVUV_ID, EDITION_ID) "
                               "VALUES (:id, :e, :d, :n, :t, 'O', :r, :ed)"),
                {{QStringLiteral("id"), I(fiche)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("d"), QDateTime(session_.dateTravail, QTime::currentTime())},
                 {QStringLiteral("n"), I(numero)},
                 {QStringLiteral("t"), type},
                 {QStringLiteral("r"), reception > 0 ? I(reception) : db::Value()},
                 {QStringLiteral("ed"), I(edition)}});
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Fiche d'encaissement modifiée par un autre utilisateur. [insertFicheEncaissement]"));
        throw;
    }
    try {
        // Attached by the ids printed, a few hundred a statement, each with the version it was
        // printed on (null without receivable).
        constexpr std::size_t kParLot = 300;
        // 650 lines make three statements, of 300, 300 and 50. Parameter names restart at l0 and
        // v0 in each, and the IN list cannot be empty because the loop does not run without lines.
        for (std::size_t debut = 0; debut < lignes_.size(); debut += kParLot) {
            const std::size_t fin = std::min(lignes_.size(), debut + kParLot);
            db::NamedValues v{{QStringLiteral("f"), I(fiche)}};
            QStringList cas, ids;
            for (std::size_t i = debut; i < fin; ++i) {
                const LigneFE& l = lignes_[i];
                const QString n = QString::number(i - debut);
                // The CASE gives each line its own version while one sheet id serves them all. A
                // line with no WHEN branch would have its version set to null, so the IN list must
                // name exactly the same lines.
                cas << QStringLiteral("WHEN :l") + n + QStringLiteral(" THEN :v") + n;
                ids << QStringLiteral(":l") + n;
                v.push_back({QStringLiteral("l") + n, I(l.ligneId)});
                v.push_back({QStringLiteral("v") + n, l.versionCreanceId > 0 ? I(l.versionCreanceId) : db::Value()});
            }
            db::Run(c,
                    QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET FICHE_ETAB_ID = :f, FICHE_AGENCE_ID = NULL, "
                                   "VERSION_CREANCE_ID = CASE LIGNE_ENCAISSEMENT_ID ") +
                        cas.join(QLatin1Char(' ')) + QStringLiteral(" END WHERE LIGNE_ENCAISSEMENT_ID IN (") +
                        ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                    v);
        }
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
        throw;
    }
    return fiche;
}

// Dates the reception's receipts, which takes them out of the pending read; it therefore comes
// after the steps that still need them pending. Receipts in state 'R' keep a null date and stay
// visible to ControleEncaissementsAModifier.
void TdmVisuEncFichesEcritures::ValiderEncaissementsVavuv() {
    const std::int64_t reception = comptes_.empty() ? 0 : comptes_.back().reception;
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET DATE_VALIDATION = :d WHERE RECEPTION_VAVUV_ID = :r "
                               "AND DATE_VALIDATION IS NULL AND ETAT <> 'R'"),
                {{QStringLiteral("d"), session_.dateTravail}, {QStringLiteral("r"), I(reception)}});
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Encaissement modifié par un autre utilisateur. [ValiderEncaissementsVavuv]"));
        throw;
    }
}

// Opens and commits nothing itself: ValiderEdition does the commit, and the locks taken here hold
// until then. Nothing is written before the comparison and the reception check have passed, and
// the ledger entries come before the sheet.
void TdmVisuEncFichesEcritures::Poster() {
    // What is posted is what was printed: re-read under lock, any change refuses the posting.
    std::vector<LigneFE> relues;
    try {
        relues = lireLignesEnAttente(true);
    } catch (const db::DbError& e) {
        if (conflit(e))
            throw EDBMAJDeadLock(L("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
        throw;
    }
    auto cle = [](const LigneFE& l) {
        // What counts as a change: the line, its amount, account, version and reception. A line
        // printed at 50 and now at 60, or a receivable with a new current version, stops the
        // posting.
        return std::tuple(l.ligneId, l.montant, l.compteId, l.versionCreanceId, l.receptionId);
    };
    bool memes = relues.size() == lignes_.size();
    // Lines are compared position by position, so both reads must use the same order. When the
    // sizes differ the loop is not entered.
    for (std::size_t i = 0; memes && i < relues.size(); ++i) memes = cle(relues[i]) == cle(lignes_[i]);
    if (!memes) throw EDBMAJDeadLock(L("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
    // Reached when both reads were empty, since two empty lists compare as equal.
    if (lignes_.empty()) throw EQorError(L("Aucune FE à éditer. Pensez à rafraîchir votre affichage."));
    if (const QString refus = ControleReceptionUnique(); !refus.isEmpty()) throw EQorError(refus);
    PreparerComptes();
    GenererEcritures();
    insertFicheEncaissement(Etablissement, kTypeFE);
    ValiderEncaissementsVavuv();
}

// True when a pending receipt has a line on a receivable whose current, uncancelled version is on
// an account marked TELEPAIEMENT = 'O'. A line without receivable cannot match, because the inner
// join on CREANCE_ID drops it. The régie comes from the arguments, not from the members set by
// OuvrirGrille.
bool TdmVisuEncFichesEcritures::ExisteCreanceTelepaiement(const QString& etablissement, const QString& regisseur) {
    return db::Exists(
        dm_.MyConnection(),
        QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L "
                       "JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID "
                       "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
                       "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
                       "JOIN REGISSEURS RG ON RG.REGISSEUR_ID = H.REGISSEUR_ID "
                       "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
                       "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID AND G.TELEPAIEMENT = 'O' "
                       "WHERE H.ETABLISSEMENT_ID = :e AND RG.NOM = :n AND E.DATE_VALIDATION IS NULL AND E.ETAT <> 'R' LIMIT 1"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), regisseur}});
}

}  // namespace qor::ledrin::posting
