/*
 * Runs the SQL that lists, creates, relabels and deletes procurement headings, bound to the
 * establishment of the session received at construction. Several holders can share one instance
 * through a weak pointer, and with it the grid query and its current row. The write methods open
 * no transaction themselves; EnTransaction wraps such work and commits only when it returns true.
 * A relabelling starts with ChargerRubrique, whose fingerprint ModifierRubriqueMarche verifies
 * before its update. Database errors from the write statements leave as EDBMAJImpossible, except a
 * duplicate code on creation, which is a plain -1.
 */
#include "pilvo/references/procurement_headings.h"

#include <mutex>

#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::references {

namespace {

using db::Value;

// Held by Acquerir from the test to the replacement, so two threads cannot each build a module.
std::mutex partageMutex;
// Weak on purpose: the module is destroyed with its last holder, after which lock() gives null.
std::weak_ptr<TdmRubriqueMarche> partage;

// Display text for the stored letter; a value other than F, S or T shows as an empty cell.
QString categorieTexte(const db::Field& f) {
    const QString v = f.AsString();
    if (v == QLatin1String("F")) return QStringLiteral("Fournitures");
    if (v == QLatin1String("S")) return QStringLiteral("Services");
    if (v == QLatin1String("T")) return QStringLiteral("Travaux");
    return QString();
}

}  // namespace

// An index outside 0 to 2, such as the -1 of IndexCategorie, gives a null string.
QString LettreCategorie(int index) {
    static const char* const lettres[] = {"F", "S", "T"};
    return index >= 0 && index < 3 ? QString::fromLatin1(lettres[index]) : QString();
}

// Searches through LettreCategorie, so the two functions stay inverses. The comparison is
// case-sensitive: "S" gives 1, "s" gives -1.
int IndexCategorie(const QString& lettre) {
    for (int i = 0; i < 3; ++i)
        if (LettreCategorie(i) == lettre) return i;
    return -1;
}

// tqGrilleVisu is a reference bound here to the query NewQuery returns. It is initialised before
// main_ and session_, so that call cannot count on either of them.
TdmRubriqueMarche::TdmRubriqueMarche(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisu(NewQuery()), main_(dm), session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmRubriqueMarche::~TdmRubriqueMarche() { DataModuleDestroy(); }

std::shared_ptr<TdmRubriqueMarche> TdmRubriqueMarche::Acquerir(TdmMain& dm, const SessionContext& session) {
    std::lock_guard<std::mutex> verrou(partageMutex);
    std::shared_ptr<TdmRubriqueMarche> module = partage.lock();
    // A module is reused only for the same TdmMain object and the same establishment. Otherwise a
    // new one takes its place in `partage`, while earlier holders keep the old one alive until
    // they release it.
    if (!module || &module->main_ != &dm || module->session_.etablissementId != session.etablissementId) {
        module = std::make_shared<TdmRubriqueMarche>(dm, session);
        partage = module;
    }
    return module;
}

// Does not build a module; the returned pointer keeps an existing one alive for as long as the
// caller holds it.
std::shared_ptr<TdmRubriqueMarche> TdmRubriqueMarche::Partage() {
    std::lock_guard<std::mutex> verrou(partageMutex);
    return partage.lock();
}

// The statement is rebuilt on each call. With `filtre` 1 and `ordre` 1 it selects one category
// sorted by code, then label; with another `filtre`, `categorie` is ignored.
void TdmRubriqueMarche::OuvrirGrille(int filtre, int ordre, const QString& categorie) {
    QString sql = QStringLiteral("SELECT RUBRIQUE_MARCHE_ID,CATEGORIE,CODE,LIBELLE FROM RUBRIQUES_MARCHES "
                                 "WHERE ETABLISSEMENT_ID = :etablissement_id");
    if (filtre == 1) sql += QStringLiteral(" AND categorie = :categorie");
    if (ordre == 0) sql += QStringLiteral(" ORDER BY categorie, code,libelle");
    if (ordre == 1) sql += QStringLiteral(" ORDER BY code,libelle");
    // The query is shared and may still be open from an earlier listing, so it is closed before
    // its text changes.
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(sql);
    db::Bind(tqGrilleVisu, {{QStringLiteral("etablissement_id"), Value(session_.etablissementId)}});
    // The :categorie parameter exists in the text only under this same condition.
    if (filtre == 1) db::Bind(tqGrilleVisu, {{QStringLiteral("categorie"), Value(categorie)}});
    tqGrilleVisu.SetDisplayHandler(QStringLiteral("CATEGORIE"), categorieTexte);
    tqGrilleVisu.Open();
}

// A closed or empty list gives -1, the value GetRubriqueId also uses for no heading.
std::int64_t TdmRubriqueMarche::GetRubriqueIdCourante() {
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return -1;
    return tqGrilleVisu.FieldByName(QStringLiteral("RUBRIQUE_MARCHE_ID")).AsInteger();
}

void TdmRubriqueMarche::PositionnerRubrique(std::int64_t id) {
    if (tqGrilleVisu.Active()) tqGrilleVisu.Locate(QStringLiteral("RUBRIQUE_MARCHE_ID"), Value(QString::number(id)));
}

// With rows A, B, C, the cursor goes from B to C. From C, Next reaches the end and Prior steps
// back, so a row stays current.
void TdmRubriqueMarche::Suivant() {
    if (!tqGrilleVisu.Active()) return;
    tqGrilleVisu.Next();
    if (tqGrilleVisu.Eof()) tqGrilleVisu.Prior();
}

std::int64_t TdmRubriqueMarche::GetRubriqueId(const QString& code) {
    return db::ScalarInteger(main_.MyConnection(),
                             QStringLiteral("select rubrique_marche_id from rubriques_marches where etablissement_id = "
                                            ":etablissement_id and code = :code"),
                             {{QStringLiteral("etablissement_id"), Value(session_.etablissementId)},
                              {QStringLiteral("code"), Value(code)}},
                             -1);
}

// The code is stored trimmed, the label as received. Uniqueness is decided by the insert itself,
// with no lookup beforehand, so a code created by another user in the meantime is caught too.
std::int64_t TdmRubriqueMarche::AjouterRubriqueMarche(const QString& code, const QString& libelle,
                                                      const QString& categorie) {
    // Taken before the insert, so the id can be returned without reading the row back.
    const std::int64_t id = main_.GetNewId();
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO RUBRIQUES_MARCHES (Rubrique_marche_id, Etablissement_ID, code, Libelle, "
                               "Categorie) VALUES (:id, :etablissement_id, :code, :libelle, :categorie)"),
                {{QStringLiteral("id"), Value(id)},
                 {QStringLiteral("etablissement_id"), Value(session_.etablissementId)},
                 {QStringLiteral("code"), Value(code.trimmed())},
                 {QStringLiteral("libelle"), Value(libelle)},
                 {QStringLiteral("categorie"), Value(categorie)}});
        return id;
    } catch (const db::DbDuplicateKey& e) {
        // Handled ahead of the general DbError case, so that a code already taken comes back as a
        // value to test and not as an exception.
        main_.ServerLogClient().AddMsgInfo(
            QStringLiteral("PILVO : La rubrique existe déjà pour l'établissement : ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmRubriquemarche.AjouterRubriqueMarche"));
        return -1;
    } catch (const db::DbError& e) {
        // Any other refusal is no duplicate: the user is told what failed.
        const QString message = QString::fromUtf8(e.what());
        main_.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : Erreur à la création d'une rubrique : ") + message,
                                           QStringLiteral("TdmRubriquemarche.AjouterRubriqueMarche"));
        throw EDBMAJImpossible(QStringLiteral("Erreur à la création de la rubrique : ") + message);
    }
}

TdmRubriqueMarche::RubriqueLue TdmRubriqueMarche::ChargerRubrique(const QString& code,
                                                                   EmpreinteEnregistrement& empreinte) {
    const db::NamedValues cle{{QStringLiteral("e"), Value(session_.etablissementId)}, {QStringLiteral("code"), Value(code)}};
    // The fingerprint is taken before the displayed values are read. A change falling between the
    // two reads then makes the later modification refuse; in the reverse order it could be
    // overwritten unnoticed. It also covers the category, so a change there blocks a relabelling
    // as well.
    empreinte.Charger(main_.MyConnection(),
                      {{QStringLiteral("SELECT RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE FROM "
                                       "RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :e AND CODE = :code"),
                        cle}});
    RubriqueLue lue;
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT LIBELLE, CATEGORIE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = "
                                              ":e AND CODE = :code"),
                               cle);
    if (q->RecordCount() > 0) {
        lue.existe = true;
        lue.libelle = q->CellText(0, 0);
        lue.categorie = q->CellText(0, 1);
    }
    return lue;
}

void TdmRubriqueMarche::ModifierRubriqueMarche(const QString& code, const QString& libelle,
                                               const EmpreinteEnregistrement* chargee) {
    // Before the write, under lock: the heading must still be what the dialog showed.
    EmpreinteEnregistrement::VerifierModification(main_.MyConnection(), chargee);
    // The verification stays outside this try, so its own exception reaches the caller unchanged;
    // only a database error from the update takes the message below.
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE RUBRIQUES_MARCHES SET LIBELLE = :libelle WHERE ETABLISSEMENT_ID = :e AND CODE = :code"),
                {{QStringLiteral("libelle"), Value(libelle)},
                 {QStringLiteral("e"), Value(session_.etablissementId)},
                 {QStringLiteral("code"), Value(code)}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la rubrique impossible"));
    }
}

// The establishment is part of the condition, so an id belonging to another establishment deletes
// nothing.
void TdmRubriqueMarche::SupprimerRubriqueMarche(std::int64_t id) {
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("DELETE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :e AND RUBRIQUE_MARCHE_ID = :id"),
                {{QStringLiteral("e"), Value(session_.etablissementId)}, {QStringLiteral("id"), Value(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Suppression de la rubrique impossible"));
    }
}

bool TdmRubriqueMarche::rechercheNomenclature(std::int64_t id) {
    try {
        // One entry is enough to answer, hence LIMIT 1.
        return db::Exists(main_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = :id LIMIT 1"),
                          {{QStringLiteral("id"), Value(id)}});
    } catch (const std::exception&) {
        main_.ServerLogClient().AddMsgInfo(
            QStringLiteral("PILVO : Erreur au contrôle de l'existence de la rubrique dans les nomenclatures de marché."),
            QStringLiteral("TdmRubriquemarche.rechercheNomenclature"));
        return false;
    }
}

// When `travail` returns false or throws, the function is left without reaching Commit.
bool TdmRubriqueMarche::EnTransaction(const std::function<bool()>& travail) {
    TransactionGuard transaction(main_, true);
    if (!travail()) return false;
    transaction.Commit();
    return true;
}

}  // namespace qor::pilvo::references
