// The pending receivables. Every value reaches the server bound; every write runs under the guard.
#include "ledrin/receivables/pending/pending_receivables.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::pending_receivables {

namespace {

// Decodes the narrow literal as UTF-8, which keeps the accents in the labels and log messages
// below intact.
QString L(const char* s) { return QString::fromUtf8(s); }

// Turns a stored origin code into its label, and gives an empty string for any code it does not
// know. "4" reads k[3], "Recette externe".
QString libelleOrigine(const QString& c) {
    static const char* const k[] = {"Elève", "Recette", "Reversement", "Recette externe", "Recette mémoire"};
    const int i = c.toInt();
    // toInt yields 0 for text that is not a number, which the range test rejects. The length test
    // also turns away forms such as "01" that would convert to a valid index. A new origin needs
    // both a label in k and a higher upper bound here.
    return c.size() == 1 && i >= 1 && i <= 5 ? L(k[i - 1]) : QString();
}

// True when the nature asked for means "no nature stored": either nothing was chosen or the school
// fees entry was. The three statements that filter on nature share this test, so a list and the
// writes launched from it agree on what a blank nature is.
bool sansNature(const QString& nature) { return nature.isEmpty() || nature == kFraisScolaires; }

}  // namespace

// This text is never compared with the NATURE column: ListeNatures offers it for receivables whose
// nature is blank, and sansNature turns it back into the blank test. Both sides must keep using
// the constant.
const QString kFraisScolaires = QStringLiteral("FRAIS SCOLAIRES");

// Joins code and label without repeating them: "2" and "Recette" give "2 - Recette", while a code
// equal to its label is shown once. An empty label gives an empty text, even when there is a code.
QString Ligne::Texte() const { return libelle.isEmpty() || code == libelle ? libelle : code + QStringLiteral(" - ") + libelle; }

// Filled for pupil receivables (origin "1") only. With a nature it is the receivable's date, such
// as 02/03/2018; without one it is the year and term, so exercice 2018 and trimestreId 2 give
// "2018 - 2".
QString CreanceEnAttente::Annee() const {
    if (origine != QLatin1String("1")) return {};
    if (!nature.trimmed().isEmpty()) return dateCreance.toString(QStringLiteral("dd/MM/yyyy"));
    return QString::number(exercice) + QStringLiteral(" - ") + QString::number(trimestreId);
}

// The establishments received here are the scope that filtreEtablissements adds to a query. An
// empty list means no establishment, not all of them.
TdmCreancesEnAttente::TdmCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

TdmCreancesEnAttente::~TdmCreancesEnAttente() = default;

// Builds the condition that keeps a query within the establishments of this module and appends the
// matching values to valeurs. Two establishments give " AND C.ETABLISSEMENT_ID IN (:u0, :u1)" with
// u0 and u1 bound. The text starts with AND, so the query must already have a WHERE clause. The
// column name goes into the SQL as it is, so it has to be a literal from the code.
QString TdmCreancesEnAttente::filtreEtablissements(const QString& colonne, db::NamedValues& valeurs) const {
    QStringList marques;
    for (int i = 0; i < etablissements_.size(); ++i) {
        marques << QStringLiteral(":u%1").arg(i);
        valeurs.push_back({QStringLiteral("u%1").arg(i), etablissements_.at(i)});
    }
    // IN () is not valid SQL, so an empty list becomes a condition that is never true and the
    // query matches no row.
    if (marques.isEmpty()) return QStringLiteral(" AND 1 = 0");
    return QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") + marques.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Lists the establishments in scope that keep general accounts and have at least one pending
// receivable. EXISTS gives one row per establishment, however many receivables are pending, where
// a join would repeat it.
std::vector<Ligne> TdmCreancesEnAttente::ListeEtab() {
    try {
        db::NamedValues v;
        const QString filtre = filtreEtablissements(QStringLiteral("E.ETABLISSEMENT_ID"), v);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE "
                                                  "E.COMPTA_GENE = 'O' AND EXISTS (SELECT 1 FROM CREANCES C WHERE "
                                                  "C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND C.EN_ATTENTE = 'O')") +
                                       filtre + QStringLiteral(" ORDER BY E.ETABLISSEMENT_ID"),
                                   v);
        std::vector<Ligne> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des établissements rattachés aux créances en attente.\r") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ListeEtab"));
        // Logging does not absorb the failure: the bare throw passes the original exception on
        // with its type, so a caller can tell an error from an empty list. The other reads do the
        // same.
        throw;
    }
}

// The code of each entry is the raw ORIGINE value, the one to pass back as origine to the other
// methods. An origin without a known label is still listed, with an empty label.
std::vector<Ligne> TdmCreancesEnAttente::ListeOrigines(const QString& etablissement) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT ORIGINE FROM CREANCES WHERE ETABLISSEMENT_ID = :e "
                                                  "AND EN_ATTENTE = 'O' ORDER BY ORIGINE"),
                                   {{QStringLiteral("e"), etablissement}});
        std::vector<Ligne> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), libelleOrigine(q->Fields(0).AsString())});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des origines rattachées aux créances en attente.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ListeOrigines"));
        throw;
    }
}

// Natures only tell pupil receivables apart.
std::vector<Ligne> TdmCreancesEnAttente::ListeNatures(const QString& etablissement) {
    // The code of each entry is only its position in this list and can change from one read to the
    // next. The label is what the other methods expect as nature.
    try {
        std::vector<Ligne> r;
        // Blank natures, whether NULL, empty or spaces, are gathered under one school fees entry,
        // placed first and only when such a receivable exists.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM CREANCES WHERE ETABLISSEMENT_ID = :e AND EN_ATTENTE = 'O' AND "
                                      "ORIGINE = '1' AND (NATURE IS NULL OR TRIM(NATURE) = '') LIMIT 1"),
                       {{QStringLiteral("e"), etablissement}}))
            r.push_back({QStringLiteral("1"), kFraisScolaires});
        // TRIM(NATURE) <> '' also drops the NULLs, since a comparison with NULL is not true, so
        // nothing counted under school fees comes back here.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT NATURE FROM CREANCES WHERE ETABLISSEMENT_ID = :e AND "
                                                  "EN_ATTENTE = 'O' AND ORIGINE = '1' AND TRIM(NATURE) <> '' ORDER BY NATURE"),
                                   {{QStringLiteral("e"), etablissement}});
        // Numbering carries on from what the list already holds: with school fees present the
        // first stored nature is number 2, otherwise it is number 1.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({QString::number(r.size() + 1), q->Fields(0).AsString()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des natures rattachées aux créances en attente.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ListeNatures"));
        throw;
    }
}

// Builds the selection shared by the grid and by liste, without an ORDER BY, so that each caller
// can wrap or sort it. The column order is a contract: liste reads the fields by position.
QString TdmCreancesEnAttente::sqlListe(const QString& etablissement, const QString& origine, const QString& nature,
                                       bool courantes, db::NamedValues& v) const {
    // This assignment replaces whatever v held, so a caller must add values of its own after the
    // call, not before.
    v = {{QStringLiteral("e"), etablissement}, {QStringLiteral("o"), origine}};
    QString sql = QStringLiteral(
        "SELECT DISTINCT C.CREANCE_ID, C.EXERCICE, C.TRIMESTRE_ID, C.DATE_CREANCE, V.MONTANT_TOTAL, V.REFERENCE, "
        "V.DEBITEUR, V.COMPTE_CG_ID, G.NUMERO, C.COMPTE_RECEPTIONNE, C.ORIGINE, C.NATURE FROM CREANCES C "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = "
        "V.COMPTE_CG_ID WHERE C.EN_ATTENTE = 'O' AND C.ORIGINE = :o AND C.ETABLISSEMENT_ID = :e AND V.ARCHIVE = 'N'");
    // Set for printing only: versions marked as cancelled are left out there, while the grid keeps
    // them.
    if (courantes) sql += QStringLiteral(" AND V.ANNULEE = 'N'");
    // Nature matters for pupil receivables only. For any other origin the nature received is
    // ignored and only rows with a blank nature are kept. ModifierCreances and ValideCreances
    // repeat this rule, and a change here must be made there too, or a write would touch other
    // rows than those listed.
    if (sansNature(nature) || origine != QLatin1String("1"))
        sql += QStringLiteral(" AND (C.NATURE IS NULL OR TRIM(C.NATURE) = '')");
    else {
        sql += QStringLiteral(" AND C.NATURE = :n");
        v.push_back({QStringLiteral("n"), nature});
    }
    sql += filtreEtablissements(QStringLiteral("C.ETABLISSEMENT_ID"), v);
    return sql;
}

// Opens the grid's rows in a query this object owns and returns it by reference. The next call
// reuses the same query, so its rows are replaced for whoever still holds the reference.
db::Query& TdmCreancesEnAttente::OuvrirGrille(const QString& etablissement, const QString& origine,
                                              const QString& nature) {
    try {
        db::NamedValues v;
        // What each column shows, worked out with the rows: the year or the date, the account or the
        // number received, "N" for a receivable not admitted yet.
        const QString sql =
            QStringLiteral("SELECT g.CREANCE_ID, CASE WHEN g.ORIGINE = '1' AND COALESCE(TRIM(g.NATURE), '') = '' THEN "
                           "CONCAT(g.EXERCICE, ' - ', COALESCE(g.TRIMESTRE_ID, '')) ELSE DATE_FORMAT(g.DATE_CREANCE, "
                           "'%d/%m/%Y') END AS ANNEE, g.MONTANT_TOTAL AS MONTANT, g.REFERENCE, g.DEBITEUR, "
                           "COALESCE(g.NUMERO, g.COMPTE_RECEPTIONNE) AS COMPTE, IF(g.COMPTE_CG_ID IS NULL, 'N', '') AS "
                           "ADMIS, g.COMPTE_CG_ID FROM (") +
            sqlListe(etablissement, origine, nature, false, v) +
            QStringLiteral(") g ORDER BY g.DATE_CREANCE, g.CREANCE_ID");
        // The query is created once, then closed before its SQL is replaced. The display handler
        // is tied to the alias MONTANT, so renaming that column in the SELECT means renaming it
        // here.
        if (!grille_) grille_ = std::make_unique<db::Query>(&dm_.MyConnection());
        grille_->Close();
        grille_->SetSQL(sql);
        db::Bind(*grille_, v);
        grille_->SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
        grille_->Open();
        return *grille_;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des créances en attente.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.RemplitGrilleVisu"));
        throw;
    }
}

// Tells whether every row of the open grid has an account. A grid that was never opened, is closed
// or is empty answers false, as ToutesAvecCompte does for an empty list.
bool TdmCreancesEnAttente::GrilleToutesAvecCompte() {
    if (!grille_ || !grille_->Active() || grille_->IsEmpty()) return false;
    // The account identifier is found as the last column, so a column added to the SELECT of
    // OuvrirGrille must go before COMPTE_CG_ID.
    const int colonne = static_cast<int>(grille_->FieldCount()) - 1;  // COMPTE_CG_ID
    for (int r = 0; r < grille_->RecordCount(); ++r)
        if (grille_->CellIsNull(r, colonne)) return false;
    return true;
}

// Reads the same selection as the grid, in the same order, but into plain records that do not
// depend on an open query. The identifier breaks ties between receivables of the same date, which
// keeps the order stable.
std::vector<CreanceEnAttente> TdmCreancesEnAttente::liste(const QString& etablissement, const QString& origine,
                                                          const QString& nature, bool courantes) {
    try {
        db::NamedValues v;
        QString sql = sqlListe(etablissement, origine, nature, courantes, v);
        sql += QStringLiteral(" ORDER BY C.DATE_CREANCE, C.CREANCE_ID");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        std::vector<CreanceEnAttente> r;
        for (q->First(); !q->Eof(); q->Next()) {
            CreanceEnAttente c;
            c.creanceId = q->Fields(0).AsLargeInt();
            c.exercice = q->Fields(1).AsInteger();
            c.trimestreId = q->Fields(2).AsInteger();
            c.dateCreance = q->Fields(3).AsDate();
            c.montant = q->Fields(4).AsCurrency();
            c.reference = q->Fields(5).AsString();
            c.debiteur = q->Fields(6).AsString();
            // A missing account becomes 0, the value ToutesAvecCompte relies on to spot it.
            c.compteId = q->Fields(7).IsNull() ? 0 : q->Fields(7).AsLargeInt();
            c.numeroCompte = q->Fields(8).AsString();
            c.compteReceptionne = q->Fields(9).AsString();
            c.origine = q->Fields(10).AsString();
            c.nature = q->Fields(11).AsString();
            r.push_back(c);
        }
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des créances en attente.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.RemplitGrilleVisu"));
        throw;
    }
}

std::vector<CreanceEnAttente> TdmCreancesEnAttente::RemplitGrilleVisu(const QString& etablissement, const QString& origine,
                                                                      const QString& nature) {
    return liste(etablissement, origine, nature, false);
}

std::vector<CreanceEnAttente> TdmCreancesEnAttente::ImpressionAutres(const QString& etablissement, const QString& origine,
                                                                     const QString& nature) {
    return liste(etablissement, origine, nature, true);
}

bool TdmCreancesEnAttente::ToutesAvecCompte(const std::vector<CreanceEnAttente>& l) {
    if (l.empty()) return false;
    for (const auto& c : l)
        if (c.compteId <= 0) return false;
    return true;
}

// Lists the accounts of an establishment that carry the CREET authorisation; when it is the agency
// itself, those with CREAG are accepted as well. DISTINCT matters there, because an account
// holding both authorisations would otherwise come out twice. With horsFS, accounts whose
// reference has the FRSCO function are removed.
std::vector<TdmCreancesEnAttente::Compte> TdmCreancesEnAttente::comptes(const QString& etablissement, bool horsFS) {
    try {
        const bool agence = etablissement == ctx_.agence;
        QString sql = QStringLiteral(
            "SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN AUTORISE_COMPTE A ON "
            "A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE G.ETABLISSEMENT_ID = :e AND (A.AUTORISATION_ID = 'CREET' "
            "OR (:agence = 1 AND A.AUTORISATION_ID = 'CREAG'))");
        if (horsFS)
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                                  "G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO')");
        sql += QStringLiteral(" ORDER BY G.NUMERO");
        auto q = db::OpenStatement(dm_.MyConnection(), sql,
                                   {{QStringLiteral("e"), etablissement}, {QStringLiteral("agence"), agence ? 1 : 0}});
        std::vector<Compte> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des comptes de liaison.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ListeComptes"));
        throw;
    }
}

std::vector<TdmCreancesEnAttente::Compte> TdmCreancesEnAttente::ListeComptesAutorisation(const QString& etablissement) {
    return comptes(etablissement, false);
}
std::vector<TdmCreancesEnAttente::Compte> TdmCreancesEnAttente::ListeComptesHorsFS(const QString& etablissement) {
    return comptes(etablissement, true);
}

// Sets the account on pending receivables, either those whose identifiers are given or, when
// creances is empty, the whole selection of establishment, origin and nature. An empty list
// therefore means all, so a caller with nothing ticked must not call this expecting no change.
void TdmCreancesEnAttente::ModifierCreances(const QString& etablissement, const QString& origine, const QString& nature,
                                            const std::vector<std::int64_t>& creances, std::int64_t compteId) {
    try {
        // The guard lives inside the try block, so on an exception it is destroyed before a
        // handler logs anything, and Commit has not been reached.
        TransactionGuard trans(dm_);
        const QString base = QStringLiteral(
            "UPDATE VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID SET V.COMPTE_CG_ID = :compte "
            "WHERE C.EN_ATTENTE = 'O' AND C.ETABLISSEMENT_ID = :e AND C.ORIGINE = :o");
        if (creances.empty()) {
            db::NamedValues v{{QStringLiteral("compte"), static_cast<long long>(compteId)},
                              {QStringLiteral("e"), etablissement},
                              {QStringLiteral("o"), origine}};
            QString sql = base;
            if (sansNature(nature) || origine != QLatin1String("1"))
                sql += QStringLiteral(" AND (C.NATURE IS NULL OR TRIM(C.NATURE) = '')");
            else {
                sql += QStringLiteral(" AND C.NATURE = :n");
                v.push_back({QStringLiteral("n"), nature});
            }
            db::Run(dm_.MyConnection(), sql, v);
        } else {
            // One statement is prepared and run again for each identifier. The base conditions
            // still apply, so a receivable that is no longer pending, or belongs to another
            // establishment or origin, is passed over without an error. Nature is not tested in
            // this branch.
            auto q = db::NewStatement(dm_.MyConnection(), base + QStringLiteral(" AND C.CREANCE_ID = :c"));
            for (std::int64_t id : creances) {
                db::Bind(*q, {{QStringLiteral("compte"), static_cast<long long>(compteId)},
                              {QStringLiteral("e"), etablissement},
                              {QStringLiteral("o"), origine},
                              {QStringLiteral("c"), static_cast<long long>(id)}});
                q->ExecSQL();
            }
        }
        // A single commit covers the whole list, so the accounts are not committed one receivable
        // at a time.
        trans.Commit();
    } catch (const db::DbConflict& e) {
        dm_.Log('W', L("LEDR : Echec à la modification des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ModifierCreances"));
        // Conflicts and duplicate keys both reach the caller as EDBMAJDeadLock, with only the
        // message kept. Handlers are tried in order, so these two must stay ahead of the
        // std::exception one.
        throw EDBMAJDeadLock(QString::fromUtf8(e.what()));
    } catch (const db::DbDuplicateKey& e) {
        dm_.Log('W', L("LEDR : Echec à la modification des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ModifierCreances"));
        throw EDBMAJDeadLock(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la modification des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ModifierCreances"));
        throw;
    }
}

// Takes receivables out of the pending state for the whole selection and returns the number of
// rows the update reports. With three pending and one lacking an account, two are validated and
// the third remains listed, so a result below the number displayed is normal.
int TdmCreancesEnAttente::ValideCreances(const QString& etablissement, const QString& origine, const QString& nature) {
    try {
        TransactionGuard trans(dm_);
        // A receivable still without an account stays pending: it could not be collected.
        db::NamedValues v{{QStringLiteral("e"), etablissement}, {QStringLiteral("o"), origine}};
        QString sql = QStringLiteral(
            "UPDATE CREANCES C SET C.EN_ATTENTE = 'N' WHERE C.EN_ATTENTE = 'O' AND C.ETABLISSEMENT_ID = :e AND "
            "C.ORIGINE = :o AND EXISTS (SELECT 1 FROM VERSIONS_CREANCES V WHERE V.CREANCE_ID = C.CREANCE_ID AND "
            "V.ARCHIVE = 'N' AND V.COMPTE_CG_ID IS NOT NULL)");
        if (sansNature(nature) || origine != QLatin1String("1"))
            sql += QStringLiteral(" AND (C.NATURE IS NULL OR TRIM(C.NATURE) = '')");
        else {
            sql += QStringLiteral(" AND C.NATURE = :n");
            v.push_back({QStringLiteral("n"), nature});
        }
        // The write is held to the same establishments as the lists: with an empty scope it
        // updates nothing and returns 0.
        sql += filtreEtablissements(QStringLiteral("C.ETABLISSEMENT_ID"), v);
        const auto n = db::Run(dm_.MyConnection(), sql, v);
        trans.Commit();
        return static_cast<int>(n);
    } catch (const db::DbConflict& e) {
        dm_.Log('W', L("LEDR : Echec à la validation des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ValideCreances"));
        throw EDBMAJDeadLock(QString::fromUtf8(e.what()));
    } catch (const db::DbDuplicateKey& e) {
        dm_.Log('W', L("LEDR : Echec à la validation des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ValideCreances"));
        throw EDBMAJDeadLock(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à la validation des créances en cours.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmCreancesEnAttente.ValideCreances"));
        throw;
    }
}

}  // namespace qor::ledrin::pending_receivables
