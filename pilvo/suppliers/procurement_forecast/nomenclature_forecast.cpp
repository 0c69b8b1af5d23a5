/*
 * Reads and maintains the market forecast: an entry in NOMENCLATURES_MARCHES pairs a heading with
 * a purchase procedure and carries the spending counters, while NOMENCLATURES_VERSIONS gives that
 * entry a threshold in a given version. The grid, printing and extraction queries share one set of
 * joins, amount expressions and filters. OuvrirVersion finds, creates or duplicates a version
 * under a lock on the establishment row, and lines are then saved and deleted under that version's
 * id. Extraction takes two steps: SelectionExtraction opens qrSource, then either export walks it
 * into a file.
 */
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"

#include "framework/exceptions.h"
#include "framework/extraction_writer.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::procurement_forecast {

using db::Value;

namespace {

const QString kTag = QStringLiteral("TdmNomenclatureMarche.");
// Used for a duplicate key on an entry, on a version's line or on a version itself, and as the
// message EnregistrerLigne returns from its catch block.
const QString kDupliquee = QStringLiteral("Nomenclature dupliquée pour l'établissement");
const QString kSucces = QStringLiteral("Le récapitulatif des marchés a été extrait avec succès.");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée");

// What the forecast lines used, on the forecast and outside it, and the mandated net.
QString utilise(const QString& s) {
    // The suffix picks the counter family, EPCP or NON_PREVU, and a single arg call fills every
    // %1. ENGAGE, LIQUIDE, MANDATE and REJET_REV count up; REVERSE, REJET_MANDAT and REAFFECTE
    // count down. With ENGAGE 100, LIQUIDE 50, MANDATE 30, REVERSE 10 and the rest zero, the
    // result is 170.
    return QStringLiteral("(NM.ENGAGE_%1 + NM.LIQUIDE_%1 + NM.MANDATE_%1 - NM.REVERSE_%1 - NM.REJET_MANDAT_%1 "
                          "+ NM.REJET_REV_%1 - NM.REAFFECTE_%1)")
        .arg(s);
}
QString mandateNet(const QString& s) {
    // The signs are those of utilise without ENGAGE and LIQUIDE: MANDATE 30 and REVERSE 10 give
    // 20.
    return QStringLiteral("(NM.MANDATE_%1 - NM.REVERSE_%1 - NM.REJET_MANDAT_%1 + NM.REJET_REV_%1 - NM.REAFFECTE_%1)")
        .arg(s);
}

// The aliases NV, NM, R and P are fixed points: the amount expressions, filtre and the SELECT
// lists all name them. The leading space matters because the text is glued straight onto a column
// list. These are inner joins, so a line whose heading or procedure cannot be found drops out of
// the result.
const QString kJointures = QStringLiteral(
    " FROM NOMENCLATURES_VERSIONS NV"
    " JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID"
    " JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID"
    " JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID");

// The filter of a selection, its values bound.
void filtre(int selection, std::int64_t valeur, QString& sql, db::NamedValues& valeurs) {
    // Each condition starts with AND, so the statement must already have its WHERE clause when it
    // gets here. The SQL text and the bound value are added together, which keeps the parameter
    // names in step. Selection 0, or a number not listed, adds nothing and keeps all lines.
    switch (selection) {
        case 1: {
            static const char* const lettres[] = {"F", "S", "T"};
            // The numbers follow the order ValeursSelection offers them: 2 reads lettres[1], "S".
            // The range test keeps any other number from indexing outside the table and leaves the
            // letter empty.
            const QString lettre = valeur >= 1 && valeur <= 3 ? QString::fromLatin1(lettres[valeur - 1]) : QString();
            sql += QStringLiteral(" AND R.CATEGORIE = :CATEGORIE");
            valeurs.push_back({QStringLiteral("CATEGORIE"), Value(lettre)});
            break;
        }
        case 2:
            sql += QStringLiteral(" AND NM.RUBRIQUE_MARCHE_ID = :VALEUR");
            valeurs.push_back({QStringLiteral("VALEUR"), Value(static_cast<long long>(valeur))});
            break;
        case 3:
            sql += QStringLiteral(" AND NM.PROCEDURE_ACHAT_ID = :VALEUR");
            valeurs.push_back({QStringLiteral("VALEUR"), Value(static_cast<long long>(valeur))});
            break;
        case 4:
            // This selection ignores valeur and binds nothing. The outer parentheses hold the ORs
            // together; without them a single non-zero counter would let in lines of other
            // versions.
            sql += QStringLiteral(
                " AND (NV.SEUIL_EPCP <> 0 OR NM.ENGAGE_EPCP <> 0 OR NM.LIQUIDE_EPCP <> 0 OR NM.MANDATE_EPCP <> 0"
                " OR NM.REVERSE_EPCP <> 0 OR NM.REJET_MANDAT_EPCP <> 0 OR NM.REJET_REV_EPCP <> 0)");
            break;
        default:
            break;
    }
}

// The three names stand for category, heading and procedure, in that order, as the calling query
// aliases them. Sort 0 uses all three, 1 goes by heading then procedure, 2 by procedure then
// heading; any other value leaves the order to the database.
QString ordre(int tri, const char* a, const char* b, const char* c) {
    const QString A = QString::fromLatin1(a), B = QString::fromLatin1(b), C = QString::fromLatin1(c);
    switch (tri) {
        case 0: return QStringLiteral(" ORDER BY %1, %2, %3").arg(A, B, C);
        case 1: return QStringLiteral(" ORDER BY %1, %2").arg(B, C);
        case 2: return QStringLiteral(" ORDER BY %1, %2").arg(C, B);
        default: return QString();
    }
}

void avertir(const QString& texte, TMsgDlgType type = mtWarning) { MessageDlgQOR(texte, type, mbOKOnly, 0); }

}  // namespace

// An unknown letter gives an empty string, which callers use as a test: the printed list falls
// back to the raw text and ExtractionExecute leaves the category out. The comparison is exact, so
// padding has to be trimmed beforehand.
QString LibelleCategorie(const QString& lettre) {
    if (lettre == QLatin1String("F")) return QStringLiteral("Fournitures");
    if (lettre == QLatin1String("S")) return QStringLiteral("Services");
    if (lettre == QLatin1String("T")) return QStringLiteral("Travaux");
    return QString();
}

// The queries held in queries_ are put on the main module's connection here, before any method
// sets SQL on them.
TdmNomenclatureMarche::TdmNomenclatureMarche(TdmMain& dm, const SessionContext& session)
    : qrGrilleVisu(NewQuery()), qrSource(NewQuery()), main_(dm), session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmNomenclatureMarche::~TdmNomenclatureMarche() { DataModuleDestroy(); }

// The class prefix goes before the tag, so a message from ListRubrique is logged under
// "TdmNomenclatureMarche.ListRubrique".
void TdmNomenclatureMarche::log(char niveau, const QString& texte, const QString& tag) {
    main_.Log(niveau, texte, kTag + tag);
}

// Builds the print's query without running it. The returned values cover only the filter's
// parameters: VERSION_EPCP appears in the SQL but has to be supplied by whoever runs it. There is
// no ORDER BY either. The columns are addressed by their COLUMNn aliases, so renumbering one
// affects every reader of the result.
TRequeteLignes TdmNomenclatureMarche::RequeteEdition(int selection, std::int64_t valeur) const {
    TRequeteLignes r;
    r.sql = QStringLiteral("SELECT NM.NOMENCLATURE_MARCHE_ID AS COLUMN1, R.CATEGORIE AS COLUMN2, "
                           "CONCAT(TRIM(R.CODE), ' - ', R.LIBELLE) AS COLUMN3, P.LIBELLE_ABREGE AS COLUMN4, "
                           "NV.SEUIL_EPCP AS COLUMN5, ") +
            utilise(QStringLiteral("EPCP")) + QStringLiteral(" AS COLUMN6, ") + utilise(QStringLiteral("NON_PREVU")) +
            QStringLiteral(" AS COLUMN7, NM.ENGAGE_EPCP AS COLUMN8, NM.LIQUIDE_EPCP AS COLUMN9, ") +
            mandateNet(QStringLiteral("EPCP")) +
            QStringLiteral(" AS COLUMN10, NM.PROCEDURE_ACHAT_ID AS COLUMN11, R.CODE AS COLUMN12, "
                           "NM.ENGAGE_NON_PREVU AS COLUMN13, NM.LIQUIDE_NON_PREVU AS COLUMN14, ") +
            mandateNet(QStringLiteral("NON_PREVU")) + QStringLiteral(" AS COLUMN15") + kJointures +
            QStringLiteral(" WHERE NV.VERSION_EPCP_ID = :VERSION_EPCP");
    filtre(selection < 0 ? 0 : selection, valeur, r.sql, r.valeurs);
    return r;
}

// Opens the grid on one version's lines and prepares the matching print query in edition_. COLUMN3
// pads the code with the same eight spaces as LigneRubrique, so its text has the shape
// GetIdRubrique can take apart.
void TdmNomenclatureMarche::ExecReqGrilleVisu(int selection, std::int64_t valeur, std::int64_t version, int tri) {
    if (selection < 0) selection = 0;
    QString sql = QStringLiteral("SELECT NM.NOMENCLATURE_MARCHE_ID AS COLUMN1, R.CATEGORIE AS COLUMN2, "
                                 "CONCAT(TRIM(R.CODE), '        - ', R.LIBELLE) AS COLUMN3, "
                                 "P.LIBELLE_ABREGE AS COLUMN4, NV.SEUIL_EPCP AS COLUMN5, ") +
                  utilise(QStringLiteral("EPCP")) + QStringLiteral(" AS COLUMN6, ") +
                  utilise(QStringLiteral("NON_PREVU")) +
                  QStringLiteral(" AS COLUMN7, NM.ENGAGE_EPCP AS COLUMN8, NM.LIQUIDE_EPCP AS COLUMN9, ") +
                  mandateNet(QStringLiteral("EPCP")) +
                  QStringLiteral(" AS COLUMN10, NM.PROCEDURE_ACHAT_ID AS COLUMN11, P.LIBELLE AS COLUMN12") +
                  kJointures + QStringLiteral(" WHERE NV.VERSION_EPCP_ID = :VERSION_EPCP");
    db::NamedValues valeurs{{QStringLiteral("VERSION_EPCP"), Value(static_cast<long long>(version))}};
    filtre(selection, valeur, sql, valeurs);
    // Sorting uses the stored letter, not the displayed name; F, S, T happen to sort like
    // Fournitures, Services, Travaux.
    sql += ordre(tri, "COLUMN2", "COLUMN3", "COLUMN4");
    // Set before the read is tried, so edition_ describes the latest selection asked for even when
    // opening the grid fails.
    edition_ = RequeteEdition(selection, valeur);
    try {
        qrGrilleVisu.Close();
        qrGrilleVisu.SetSQL(sql);
        db::Bind(qrGrilleVisu, valeurs);
        // Only the display changes: the field keeps its letter, and code reading COLUMN2 still
        // gets "F" rather than "Fournitures".
        qrGrilleVisu.SetDisplayHandler(QStringLiteral("COLUMN2"),
                                       [](const db::Field& f) { return LibelleCategorie(f.AsString()); });
        // The threshold and the two used amounts, on and off the forecast, are shown as formatted
        // amounts.
        for (int n : {5, 6, 7})
            qrGrilleVisu.SetDisplayHandler(QStringLiteral("COLUMN") + QString::number(n),
                                           [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
        qrGrilleVisu.Open();
    } catch (const db::DbError& e) {
        const QString texte = QStringLiteral("PILVO : Echec à la lecture des nomenclatures de marchés. [") +
                              QString::fromUtf8(e.what()) + QStringLiteral("].");
        log('W', texte, QStringLiteral("ExecReqGrilleVisu"));
        // The database error is turned into an application error carrying the same text that was
        // logged; the grid query is not open with the new selection at this point.
        throw EQorError(texte);
    }
}

// Supplies the choices whose numbers filtre later receives as valeur, so both must agree on what
// each selection means: a rank from 1 to 3 for categories, a heading id for 2, a procedure id for
// 3. Any higher selection, such as 4, needs no value and returns an empty list.
std::vector<TValeurNomenclature> TdmNomenclatureMarche::ValeursSelection(int selection) {
    std::vector<TValeurNomenclature> v;
    try {
        if (selection <= 1) {
            v = {{QStringLiteral("Fournitures"), 1}, {QStringLiteral("Services"), 2}, {QStringLiteral("Travaux"), 3}};
        } else if (selection == 2) {
            // The join limits the choices to headings that at least one entry uses, and DISTINCT
            // removes the repeats caused by a heading having several procedures.
            auto q = db::OpenStatement(
                c(),
                QStringLiteral("SELECT DISTINCT R.RUBRIQUE_MARCHE_ID, R.CODE, R.LIBELLE FROM RUBRIQUES_MARCHES R "
                               "JOIN NOMENCLATURES_MARCHES NM ON NM.RUBRIQUE_MARCHE_ID = R.RUBRIQUE_MARCHE_ID "
                               "WHERE R.ETABLISSEMENT_ID = :E ORDER BY R.CODE"),
                {{QStringLiteral("E"), Value(session_.etablissementId)}});
            for (q->First(); !q->Eof(); q->Next())
                v.push_back({q->Fields(1).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(2).AsString(),
                             q->Fields(0).AsLargeInt()});
        } else if (selection == 3) {
            // Procedures are restricted through the headings they are used with: it is the
            // heading's establishment that is tested here, not the procedure's.
            auto q = db::OpenStatement(
                c(),
                QStringLiteral("SELECT DISTINCT P.PROCEDURE_ACHAT_ID, P.LIBELLE_ABREGE FROM PROCEDURES_ACHATS P "
                               "JOIN NOMENCLATURES_MARCHES NM ON NM.PROCEDURE_ACHAT_ID = P.PROCEDURE_ACHAT_ID "
                               "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
                               "WHERE R.ETABLISSEMENT_ID = :E ORDER BY P.PROCEDURE_ACHAT_ID"),
                {{QStringLiteral("E"), Value(session_.etablissementId)}});
            for (q->First(); !q->Eof(); q->Next()) v.push_back({q->Fields(1).AsString(), q->Fields(0).AsLargeInt()});
        }
    } catch (const std::exception& e) {
        // A failure is only logged. The caller gets whatever was gathered before it, possibly an
        // empty list.
        log('W', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection ") + QString::fromUtf8(e.what()),
            QStringLiteral("RemplirValeursSelection"));
    }
    return v;
}

bool TdmNomenclatureMarche::NomenclatureUtilise(std::int64_t nomenclatureId) {
    // Answers true when the entry exists and all the counters listed below are zero, which
    // SupprimerLigne takes as leave to delete. A single non-zero counter, or an id that does not
    // exist, gives false. The row lock lasts only as long as the surrounding transaction, so the
    // deletion has to happen in that same one.
    try {
        // A locking read: inside the deletion's transaction it waits for a document being saved on
        // the entry and sees its counters, so a line just used is never deleted.
        return db::Exists(
            c(),
            QStringLiteral("SELECT 1 FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = :ID "
                           "AND ENGAGE_EPCP = 0 AND LIQUIDE_EPCP = 0 AND MANDATE_EPCP = 0 AND REVERSE_EPCP = 0 "
                           "AND REJET_MANDAT_EPCP = 0 AND REJET_REV_EPCP = 0 AND ENGAGE_NON_PREVU = 0 "
                           "AND LIQUIDE_NON_PREVU = 0 AND MANDATE_NON_PREVU = 0 AND REVERSE_NON_PREVU = 0 "
                           "AND REJET_MANDAT_NON_PREVU = 0 AND REJET_REV_NON_PREVU = 0 FOR UPDATE"),
            {{QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))}});
    } catch (const std::exception&) {
        log('I', QStringLiteral("PILVO : Erreur au contrôle de nomenclature de marché utilisée."),
            QStringLiteral("NomenclatureUtilise"));
        // On an error the answer is the one that blocks the deletion.
        return false;
    }
}

// Removes the line from one version, then tries to remove the entry behind it. It needs an open
// transaction from the caller: the savepoint and the shared lock below mean nothing once each
// statement commits by itself.
void TdmNomenclatureMarche::SupprimerNomenclature(std::int64_t nomenclatureId, std::int64_t version) {
    const db::NamedValues id{{QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))}};
    try {
        // The version's line goes first because it refers to the entry; while it exists, the entry
        // cannot be deleted.
        db::Run(c(),
                QStringLiteral("DELETE FROM NOMENCLATURES_VERSIONS WHERE NOMENCLATURE_MARCHE_ID = :ID "
                               "AND VERSION_EPCP_ID = :V"),
                {id[0], {QStringLiteral("V"), Value(static_cast<long long>(version))}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la base impossible"));
    }
    // The entry goes too unless something still refers to it: the foreign keys of the other versions
    // and of the documents' splits refuse it, and a savepoint keeps the refusal from undoing the
    // line's removal. The reversal orders' split names the entry by a wider integer that cannot hold a
    // key: it is read here, under lock.
    if (db::Exists(c(),
                   QStringLiteral("SELECT 1 FROM REVERSEMENT_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = :ID LIMIT 1 "
                                  "LOCK IN SHARE MODE"),
                   id))
        return;
    // Placed after the line's removal, so that rolling back to it undoes only the attempt on the
    // entry.
    db::Run(c(), QStringLiteral("SAVEPOINT SUPPRESSION_NOMENCLATURE"));
    try {
        db::Run(c(), QStringLiteral("DELETE FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = :ID"), id);
    } catch (const db::DbError&) {
        // A refusal here is an expected outcome, not a failure: the entry stays for whatever still
        // uses it and the method returns normally, with the line gone from this version.
        db::Run(c(), QStringLiteral("ROLLBACK TO SAVEPOINT SUPPRESSION_NOMENCLATURE"));
    }
}

// Check and deletion share one transaction, which keeps the lock taken by NomenclatureUtilise
// until the commit. False means nothing was deleted: the entry has non-zero counters, is missing
// or could not be read.
bool TdmNomenclatureMarche::SupprimerLigne(std::int64_t nomenclatureId, std::int64_t version) {
    TransactionGuard t(main_);
    if (!NomenclatureUtilise(nomenclatureId)) return false;
    SupprimerNomenclature(nomenclatureId, version);
    t.Commit();
    return true;
}

// The eight spaces after the code are a format other methods rely on: GetIdRubrique and
// GetCategorieRubrique recover the code from the first eight characters. "A12" gives "A12", eight
// spaces, "- " and the label.
QString TdmNomenclatureMarche::LigneRubrique(const QString& code, const QString& libelle) {
    return code.trimmed() + QStringLiteral("        - ") + libelle;
}

// GetIdProcedure splits this text at its first " - ", so an abbreviation must not contain that
// sequence itself.
QString TdmNomenclatureMarche::LigneProcedure(const QString& abrege, const QString& libelle) {
    return abrege.trimmed() + QStringLiteral(" - ") + libelle;
}

// Lists every heading of the establishment, used or not, unlike ValeursSelection. A read error is
// logged and the lines collected so far are returned.
QStringList TdmNomenclatureMarche::ListRubrique() {
    QStringList l;
    try {
        auto q = db::OpenStatement(
            c(), QStringLiteral("SELECT CODE, LIBELLE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :E ORDER BY CODE"),
            {{QStringLiteral("E"), Value(session_.etablissementId)}});
        for (q->First(); !q->Eof(); q->Next()) l << LigneRubrique(q->Fields(0).AsString(), q->Fields(1).AsString());
    } catch (const std::exception&) {
        log('I', QStringLiteral("PILVO : Erreur à la constitution de la liste des marchés."),
            QStringLiteral("ListRubrique"));
    }
    return l;
}

// The lines come in procedure id order, not alphabetically, and carry the form GetIdProcedure can
// parse. Errors are handled as in ListRubrique.
QStringList TdmNomenclatureMarche::ListProcedure() {
    QStringList l;
    try {
        auto q = db::OpenStatement(c(),
                                   QStringLiteral("SELECT LIBELLE_ABREGE, LIBELLE FROM PROCEDURES_ACHATS "
                                                  "WHERE ETABLISSEMENT_ID = :E ORDER BY PROCEDURE_ACHAT_ID"),
                                   {{QStringLiteral("E"), Value(session_.etablissementId)}});
        for (q->First(); !q->Eof(); q->Next()) l << LigneProcedure(q->Fields(0).AsString(), q->Fields(1).AsString());
    } catch (const std::exception&) {
        log('I', QStringLiteral("PILVO : Erreur à la constitution de la liste des procedures."),
            QStringLiteral("ListProcedure"));
    }
    return l;
}

// Finds the category letter from a line made by LigneRubrique. Unlike the list methods it does not
// catch database errors; they reach the caller.
QString TdmNomenclatureMarche::GetCategorieRubrique(const QString& ligneRubrique) {
    const QString cat = db::ScalarString(
        c(), QStringLiteral("SELECT CATEGORIE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :E AND CODE = :CODE"),
        {{QStringLiteral("E"), Value(session_.etablissementId)},
         {QStringLiteral("CODE"), Value(ligneRubrique.left(8).trimmed())}});
    // A heading that is not found, or has no category, gives one space, so the result is always
    // exactly one character long.
    return cat.isEmpty() ? QStringLiteral(" ") : cat.left(1);
}

// Taking eight characters and trimming works for codes of up to eight: "A12" followed by its
// padding yields "A12     ", then "A12", and the dash is never reached. A longer code would be cut
// and not match. 0 means no such heading.
std::int64_t TdmNomenclatureMarche::GetIdRubrique(const QString& ligneRubrique) {
    return db::ScalarInteger(
        c(),
        QStringLiteral("SELECT RUBRIQUE_MARCHE_ID FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :E AND CODE = :CODE"),
        {{QStringLiteral("E"), Value(session_.etablissementId)},
         {QStringLiteral("CODE"), Value(ligneRubrique.left(8).trimmed())}},
        0);
}

std::int64_t TdmNomenclatureMarche::GetIdProcedure(const QString& ligneProcedure) {
    const int sep = ligneProcedure.indexOf(QStringLiteral(" - "));
    // Text without the separator was not built by LigneProcedure, so it is answered with 0, like
    // an unknown abbreviation, and no query is run.
    if (sep < 0) return 0;
    return db::ScalarInteger(c(),
                             QStringLiteral("SELECT PROCEDURE_ACHAT_ID FROM PROCEDURES_ACHATS "
                                            "WHERE ETABLISSEMENT_ID = :E AND LIBELLE_ABREGE = :ABREGE"),
                             {{QStringLiteral("E"), Value(session_.etablissementId)},
                              {QStringLiteral("ABREGE"), Value(ligneProcedure.left(sep).trimmed())}},
                             0);
}

// Adds a line to a version, reusing the entry for this heading and procedure if there is one.
// Entries are shared between versions, so a second version using the same pair only gains a row in
// NOMENCLATURES_VERSIONS. Returns the entry's id, found or new. Up to two inserts are made, and
// the caller's transaction has to keep them together.
std::int64_t TdmNomenclatureMarche::AjouterNomenclatureMarche(std::int64_t rubriqueId, std::int64_t procedureId,
                                                              Currency montant, std::int64_t version) {
    const QString tag = QStringLiteral("AjouterNomenclatureMarche");
    std::int64_t id = -1;
    try {
        // The default -1 marks "no entry yet" and is what the id < 0 test below relies on.
        id = db::ScalarInteger(c(),
                               QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES "
                                              "WHERE RUBRIQUE_MARCHE_ID = :R AND PROCEDURE_ACHAT_ID = :P"),
                               {{QStringLiteral("R"), Value(static_cast<long long>(rubriqueId))},
                                {QStringLiteral("P"), Value(static_cast<long long>(procedureId))}},
                               -1);
    } catch (const db::DbError& e) {
        log('I', QStringLiteral("PILVO : Erreur à la recherhe d'une nomenclature de marché : ") +
                     QString::fromUtf8(e.what()), tag);
        throw;
    }
    // Always throws, so no code after a call to it runs with a half-made entry. A duplicate key
    // becomes EDBKeyViolation, any other database error EDBMAJCumul, the type EnregistrerLigne
    // names when it calls SauverAvecReprises.
    const auto echec = [&](const db::DbError& e, const QString& texte) {
        log('I', texte + QString::fromUtf8(e.what()), tag);
        if (dynamic_cast<const db::DbDuplicateKey*>(&e)) throw EDBKeyViolation(kDupliquee);
        throw EDBMAJCumul(QStringLiteral("Mise à jour de la nomenclature impossible"));
    };
    if (id < 0) {
        // The id is drawn before the insert because the version's line below needs it as well.
        id = main_.GetNewId();
        try {
            db::Run(c(),
                    QStringLiteral("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                                   "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) VALUES (:ID, :E, :R, :P)"),
                    {{QStringLiteral("ID"), Value(static_cast<long long>(id))},
                     {QStringLiteral("E"), Value(session_.etablissementId)},
                     {QStringLiteral("R"), Value(static_cast<long long>(rubriqueId))},
                     {QStringLiteral("P"), Value(static_cast<long long>(procedureId))}});
        } catch (const db::DbError& e) {
            echec(e, QStringLiteral("PILVO : Erreur à la création d'une nomenclature : "));
        }
    }
    try {
        // A duplicate key at this point means the version already has a line for this heading and
        // procedure.
        db::Run(c(),
                QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (NOMENCLATURE_MARCHE_ID, VERSION_EPCP_ID, SEUIL_EPCP) "
                               "VALUES (:ID, :V, :M)"),
                {{QStringLiteral("ID"), Value(static_cast<long long>(id))},
                 {QStringLiteral("V"), Value(static_cast<long long>(version))},
                 {QStringLiteral("M"), Value(montant)}});
    } catch (const db::DbError& e) {
        echec(e, QStringLiteral("PILVO : Erreur à la création d'une version de nomenclature : "));
    }
    return id;
}

// Changes a line's threshold and possibly its procedure, in one of two ways. If an entry already
// exists for the heading with the new procedure, the version's line is moved to it; otherwise the
// current entry is altered. Say entry 12 is heading 5 with procedure 2, and procedure 3 is wanted:
// if entry 20 holds (5, 3), the version's line goes from 12 to 20; if none does, entry 12 itself
// takes procedure 3.
void TdmNomenclatureMarche::ModifierNomenclature(std::int64_t nomenclatureId, std::int64_t version,
                                                 std::int64_t rubriqueId, std::int64_t procedureAvant,
                                                 std::int64_t procedureApres, Currency montant) {
    const std::int64_t trouve =
        db::ScalarInteger(c(),
                          QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES "
                                         "WHERE RUBRIQUE_MARCHE_ID = :R AND PROCEDURE_ACHAT_ID = :P"),
                          {{QStringLiteral("R"), Value(static_cast<long long>(rubriqueId))},
                           {QStringLiteral("P"), Value(static_cast<long long>(procedureApres))}},
                          -1);
    const Value v(static_cast<long long>(version));
    if (trouve >= 0) {
        try {
            // Deleting before inserting is required. When the procedure has not changed, the entry
            // found is normally the line's own, and the insert puts back the same key with the new
            // threshold.
            db::Run(c(),
                    QStringLiteral("DELETE FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = :V "
                                   "AND NOMENCLATURE_MARCHE_ID = :ID"),
                    {{QStringLiteral("V"), v}, {QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))}});
        } catch (const db::DbError&) {
            throw EDBMAJCumul(QStringLiteral("Suppression de la nomenclature version impossible"));
        }
        try {
            db::Run(c(),
                    QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, "
                                   "SEUIL_EPCP) VALUES (:V, :ID, :M)"),
                    {{QStringLiteral("V"), v},
                     {QStringLiteral("ID"), Value(static_cast<long long>(trouve))},
                     {QStringLiteral("M"), Value(montant)}});
        } catch (const db::DbError&) {
            throw EDBMAJCumul(QStringLiteral("Insertion de la nomenclature version impossible"));
        }
        return;
    }
    try {
        // No entry has the target pair, so the line keeps its id and only its threshold is
        // rewritten.
        db::Run(c(),
                QStringLiteral("UPDATE NOMENCLATURES_VERSIONS SET SEUIL_EPCP = :M WHERE VERSION_EPCP_ID = :V "
                               "AND NOMENCLATURE_MARCHE_ID = :ID"),
                {{QStringLiteral("M"), Value(montant)},
                 {QStringLiteral("V"), v},
                 {QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de la nomenclature version impossible"));
    }
    // Past this point the shared entry is updated, which changes the procedure for every version
    // that refers to it, so it is avoided when the procedure stays the same.
    if (procedureAvant == procedureApres) return;
    try {
        db::Run(c(),
                QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET PROCEDURE_ACHAT_ID = :P "
                               "WHERE NOMENCLATURE_MARCHE_ID = :ID"),
                {{QStringLiteral("P"), Value(static_cast<long long>(procedureApres))},
                 {QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de la nomenclature marché impossible"));
    }
}

// Tells whether the version already has a line for this heading and procedure. The test goes
// through the version's lines, because an entry that exists only for other versions is no
// duplicate here.
bool TdmNomenclatureMarche::CoupleExiste(std::int64_t procedureId, std::int64_t rubriqueId, bool modification,
                                         std::int64_t version, std::int64_t nomenclatureId) {
    QString sql = QStringLiteral(
        "SELECT 1 FROM NOMENCLATURES_VERSIONS NV JOIN NOMENCLATURES_MARCHES NM "
        "ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID WHERE NV.VERSION_EPCP_ID = :V "
        "AND NM.RUBRIQUE_MARCHE_ID = :R AND NM.PROCEDURE_ACHAT_ID = :P");
    db::NamedValues valeurs{{QStringLiteral("V"), Value(static_cast<long long>(version))},
                            {QStringLiteral("R"), Value(static_cast<long long>(rubriqueId))},
                            {QStringLiteral("P"), Value(static_cast<long long>(procedureId))}};
    if (modification) {
        // The line being edited would otherwise find itself and report a duplicate even when
        // nothing changed.
        sql += QStringLiteral(" AND NM.NOMENCLATURE_MARCHE_ID <> :ID");
        valeurs.push_back({QStringLiteral("ID"), Value(static_cast<long long>(nomenclatureId))});
    }
    return db::Exists(c(), sql, valeurs);
}

// Proposes the procedure for an amount from the category's brackets. The lower bound is included
// and the upper one excluded, so with brackets 0 to 40000 and 40000 upward, 39999 falls in the
// first and 40000 in the second. A null upper bound means no limit. Should brackets overlap, the
// one with the lowest minimum wins, then the lowest id.
QString TdmNomenclatureMarche::GetProcedureSeuil(const QString& categorie, Currency montant) {
    auto q = db::OpenStatement(
        c(),
        QStringLiteral("SELECT PC.PROCEDURE_ACHAT, P.LIBELLE FROM PROCEDURES_CATEGORIES PC "
                       "JOIN PROCEDURES_ACHATS P ON P.LIBELLE_ABREGE = PC.PROCEDURE_ACHAT AND P.ETABLISSEMENT_ID = :E "
                       "WHERE PC.CATEGORIE = :C AND PC.MONTANT_MIN <= :M AND (PC.MONTANT_MAX IS NULL OR :M < "
                       "PC.MONTANT_MAX) ORDER BY PC.MONTANT_MIN, PC.PROCEDURE_CATEGORIE_ID LIMIT 1"),
        {{QStringLiteral("E"), Value(session_.etablissementId)},
         {QStringLiteral("C"), Value(categorie.left(1))},
         {QStringLiteral("M"), Value(montant)}});
    // No bracket matched: the result keeps the shape of a procedure line with both halves blank.
    if (q->IsEmpty()) return QStringLiteral(" - ");
    return LigneProcedure(q->Fields(0).AsString(), q->Fields(1).AsString());
}

// Saves one line, new when nomenclatureId is negative and modified otherwise, and reports the
// outcome instead of throwing standard exceptions. seuilCharge is the threshold the caller loaded;
// passing it turns on the check that nobody changed the line since, and leaving it out skips that
// check.
ResultatSauvegarde TdmNomenclatureMarche::EnregistrerLigne(std::int64_t& nomenclatureId, std::int64_t version,
                                                           std::int64_t rubriqueId, std::int64_t procedureAvant,
                                                           std::int64_t procedureApres, Currency montant,
                                                           std::optional<Currency> seuilCharge) {
    // The save works from this copy, never from the caller's variable, so a repeated run would
    // still see a new line as new and not take an earlier attempt's id for an existing one.
    const std::int64_t ligne = nomenclatureId;
    std::int64_t resultat = ligne;
    bool modifieeAilleurs = false;
    try {
        ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(main_, 3, [&] {
            if (ligne < 0) {
                resultat = AjouterNomenclatureMarche(rubriqueId, procedureApres, montant, version);
                return;
            }
            if (seuilCharge) {
                // The line as the window loaded it, read under lock before the first write.
                auto q = db::OpenStatement(
                    c(),
                    QStringLiteral("SELECT NV.SEUIL_EPCP, NM.PROCEDURE_ACHAT_ID FROM NOMENCLATURES_VERSIONS NV "
                                   "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID "
                                   "WHERE NV.VERSION_EPCP_ID = :V AND NV.NOMENCLATURE_MARCHE_ID = :ID FOR UPDATE"),
                    {{QStringLiteral("V"), Value(static_cast<long long>(version))},
                     {QStringLiteral("ID"), Value(static_cast<long long>(ligne))}});
                // The line counts as changed if it has gone, or if its threshold or procedure
                // differs from what was loaded: loaded at 5000 and now at 6000, it is refused. The
                // emptiness test comes first because there are no fields to read without a row.
                if (q->IsEmpty() || q->Fields(0).AsCurrency() != *seuilCharge ||
                    q->Fields(1).AsLargeInt() != procedureAvant) {
                    // The flag is captured by reference, so it outlives the exception thrown next
                    // and lets the code after the save tell this case from other failures.
                    modifieeAilleurs = true;
                    throw EDBMAJImpossible(TexteSauvegardeImpossible());
                }
            }
            ModifierNomenclature(ligne, version, rubriqueId, procedureAvant, procedureApres, montant);
        });
        // The caller's id changes only after a successful save; after a failure a new line still
        // has its negative id and can be submitted again.
        if (r.issue == IssueSauvegarde::Sauvee) nomenclatureId = resultat;
        // A line changed elsewhere is reported as Epuisee with its own message, whatever outcome
        // the save call returned. This comes before the Arretee test so that its message is not
        // replaced.
        if (modifieeAilleurs) r = {IssueSauvegarde::Epuisee, TexteSauvegardeImpossible()};
        if (r.issue == IssueSauvegarde::Arretee) r.message = TexteEchecSauvegarde(r);
        return r;
    } catch (const std::exception& e) {
        // The exception's own text goes only to the log; the caller receives the duplicate
        // message.
        log('I', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()), QStringLiteral("ValiderSaisie"));
        return {IssueSauvegarde::Arretee, kDupliquee};
    }
}

// Picks the version to work on, taking the highest id as the latest. For entry, only that last
// version counts: "P" is in preparation, "V" is validated, and any other state gives Autre with
// -1. For consultation the last version is used, or the one before it if the last is still in
// preparation.
std::int64_t TdmNomenclatureMarche::RechercherVersion(bool saisie, EtatRecherche& etat) {
    auto q = db::OpenStatement(c(),
                               QStringLiteral("SELECT VERSION_EPCP_ID, ETAT FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :E "
                                              "ORDER BY VERSION_EPCP_ID"),
                               {{QStringLiteral("E"), Value(session_.etablissementId)}});
    if (q->IsEmpty()) {
        etat = EtatRecherche::Aucune;
        return -1;
    }
    q->Last();
    const QString e = q->Fields(1).AsString().trimmed();
    if (saisie) {
        if (e == QLatin1String("P")) {
            etat = EtatRecherche::Preparation;
            return q->Fields(0).AsLargeInt();
        }
        if (e == QLatin1String("V")) {
            etat = EtatRecherche::Validee;
            return q->Fields(0).AsLargeInt();
        }
        etat = EtatRecherche::Autre;
        return -1;
    }
    // With version 3 in state V and 4 in state P, consultation steps back to 3, while entry would
    // get 4. If the only version is in preparation there is nothing to step back to, and it is
    // returned itself. The state reported is Validee in both cases.
    if (e == QLatin1String("P") && q->RecordCount() > 1) q->Prior();
    etat = EtatRecherche::Validee;
    return q->Fields(0).AsLargeInt();
}

// Creates an empty version in preparation, dated with the session's working date and numbered 0.
// The id comes from the caller, who needs it afterwards to attach lines.
void TdmNomenclatureMarche::AjoutVersionEPCP(std::int64_t version) {
    try {
        db::Run(c(),
                QStringLiteral("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, NUMERO, DATE_VALIDATION, "
                               "ETAT) VALUES (:V, :E, 0, :D, 'P')"),
                {{QStringLiteral("V"), Value(static_cast<long long>(version))},
                 {QStringLiteral("E"), Value(session_.etablissementId)},
                 {QStringLiteral("D"), Value(session_.dateTravail)}});
    } catch (const db::DbError& e) {
        log('I', QStringLiteral("PILVO : Erreur à la création d'une version d'EPA: ") + QString::fromUtf8(e.what()),
            QStringLiteral("AjoutVersionEPCP"));
        if (dynamic_cast<const db::DbDuplicateKey*>(&e)) throw EDBKeyViolation(kDupliquee);
        throw EDBMAJCumul(QStringLiteral("Mise à jour de la version d'EPA impossible"));
    }
}

// Copies the lines of one version into another. Only the link and the threshold are copied: the
// spending counters belong to the entries, which both versions then share. It opens no
// transaction, so the caller's must cover the new version and its lines together.
std::int64_t TdmNomenclatureMarche::DupliquerVersion(std::int64_t source, bool creation) {
    std::int64_t cible = source;
    if (creation) {
        cible = main_.GetNewId();
        AjoutVersionEPCP(cible);
    }
    try {
        db::Run(c(),
                QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) "
                               "SELECT :C, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP FROM NOMENCLATURES_VERSIONS "
                               "WHERE VERSION_EPCP_ID = :S"),
                {{QStringLiteral("C"), Value(static_cast<long long>(cible))},
                 {QStringLiteral("S"), Value(static_cast<long long>(source))}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Duplication de la version de nomenclature impossible"));
    }
    return cible;
}

// Returns the version to open, creating one if necessary, or -1 when the user declines the
// duplication. It works in two transactions with the question between them, so no lock is held
// while the user thinks. The second one trusts nothing read in the first.
std::int64_t TdmNomenclatureMarche::OuvrirVersion(bool saisie, const std::function<bool()>& dupliquer) {
    EtatRecherche etat = EtatRecherche::Aucune;
    std::int64_t version = -1;
    {
        // The last version is read again under lock, so two users opening the entry at once make
        // one version in preparation, not two.
        TransactionGuard t(main_);
        // The result is ignored; the call is made for its row lock. Locking the establishment
        // rather than a version also works when no version exists yet.
        db::Exists(c(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E FOR UPDATE"),
                {{QStringLiteral("E"), Value(session_.etablissementId)}});
        version = RechercherVersion(saisie, etat);
        // Nothing has been written on this path, so returning without Commit loses nothing.
        if (etat == EtatRecherche::Preparation || (!saisie && version >= 0)) return version;
        if (saisie && etat == EtatRecherche::Validee) {
            // The question is asked outside the transaction; the duplication re-checks the state.
        } else {
            // Reached when there is no version at all, in either mode, or when entry finds the
            // last one in a state other than P or V: a new empty version is started without
            // asking.
            version = main_.GetNewId();
            AjoutVersionEPCP(version);
            t.Commit();
            return version;
        }
    }
    // The empty test comes first because calling an empty std::function throws. A caller that
    // passes no callback gets the same -1 as a refusal.
    if (!dupliquer || !dupliquer()) return -1;
    TransactionGuard t(main_);
    db::Exists(c(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E FOR UPDATE"),
            {{QStringLiteral("E"), Value(session_.etablissementId)}});
    // Entry mode is passed outright: consultation has always returned before this point.
    const std::int64_t derniere = RechercherVersion(true, etat);
    // Someone reopened it meanwhile: that version in preparation is the one.
    if (etat == EtatRecherche::Preparation) return derniere;
    // The last version may have changed while the question was open. If it is still validated it
    // is duplicated; otherwise an empty version is created. The lambda is called on the spot, but
    // only in that second case, so an id is never drawn for nothing.
    const std::int64_t nouvelle = etat == EtatRecherche::Validee ? DupliquerVersion(derniere, true) : [&] {
        const std::int64_t id = main_.GetNewId();
        AjoutVersionEPCP(id);
        return id;
    }();
    t.Commit();
    return nouvelle;
}

// Opens qrSource for the two exports and must run before either of them. Lines are chosen by the
// state of their version, V, rather than by a version id, so a version in preparation is never
// extracted. The aliases are the field names the exports read.
void TdmNomenclatureMarche::SelectionExtraction(int selection, std::int64_t valeur, int tri) {
    QString sql = QStringLiteral(
        "SELECT R.CATEGORIE, R.ETABLISSEMENT_ID AS ETABLISSEMENT, R.CODE AS CODERUBRIQUE, R.LIBELLE AS LIBELRUBRIQUE, "
        "P.LIBELLE_ABREGE AS LIBELPROCEDURE, NV.SEUIL_EPCP AS SEUIL, ") +
                  utilise(QStringLiteral("EPCP")) + QStringLiteral(" AS MONTANTPREVU, ") +
                  utilise(QStringLiteral("NON_PREVU")) + QStringLiteral(" AS MONTANTNONPREVU") + kJointures +
                  QStringLiteral(" JOIN VERSIONS_EPCP VE ON VE.VERSION_EPCP_ID = NV.VERSION_EPCP_ID "
                                 "WHERE R.ETABLISSEMENT_ID = :E AND VE.ETABLISSEMENT_ID = :E AND VE.ETAT = 'V'");
    // The establishment is bound once and used twice in the SQL, for the heading and for the
    // version.
    db::NamedValues valeurs{{QStringLiteral("E"), Value(session_.etablissementId)}};
    filtre(selection < 0 ? 0 : selection, valeur, sql, valeurs);
    sql += ordre(tri, "CATEGORIE", "CODERUBRIQUE", "LIBELPROCEDURE");
    try {
        qrSource.Close();
        qrSource.SetSQL(sql);
        db::Bind(qrSource, valeurs);
        qrSource.Open();
    } catch (const std::exception& e) {
        log('I', QStringLiteral("PILVO : Erreur à la lecture des écritures à transferer : ") + QString::fromUtf8(e.what()),
            QStringLiteral("SelectionExtraction"));
        // Rethrown after logging, so a caller does not go on to export from a query that failed to
        // open.
        throw;
    }
}

namespace {

// An amount as the extraction writes a number: "." and no useless zero.
QString nombre(Currency m) {
    QString t = m.toString();
    // Zeros are removed only behind a decimal point: "1250.50" becomes "1250.5" and "100.00" first
    // "100.", then "100". Without this test a plain "100" would shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

}  // namespace

// Writes the rows of qrSource to a structured document and tells the user the outcome. The
// document is built completely before Save, so an error while reading rows occurs before the file
// is written. Exceptions derived from std::exception end in a message and false.
bool TdmNomenclatureMarche::ExtractionExecute(const QString& fichier) {
    try {
        ExtractionEnvelope enveloppe =
            ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), session_.etablissementId, session_.anneeExercice);
        ExtractionDocument document(enveloppe, QStringLiteral("COMMANDE PUBLIQUE"), QStringLiteral("COMMANDE_PUBLIQUE"));
        db::Query& q = qrSource;
        // Going back to the first row lets both exports run on the same open query, one after the
        // other.
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement e = document.List().Add(QStringLiteral("EPCP"));
            const QString categorie = LibelleCategorie(q.FieldByName(QStringLiteral("CATEGORIE")).AsString().trimmed());
            // An unrecognised category leaves the element out altogether instead of writing an
            // empty one.
            if (!categorie.isEmpty()) e.AddText(QStringLiteral("CATEGORIE"), categorie);
            e.AddText(QStringLiteral("CODE_RUBRIQUE"), q.FieldByName(QStringLiteral("CODERUBRIQUE")).AsString());
            e.AddText(QStringLiteral("RUBRIQUE"), q.FieldByName(QStringLiteral("LIBELRUBRIQUE")).AsString());
            e.AddText(QStringLiteral("PROCEDURE"), q.FieldByName(QStringLiteral("LIBELPROCEDURE")).AsString());
            // The amount is the total used, on the forecast and outside it: 170 and 30 give 200.
            e.AddText(QStringLiteral("MONTANT"), nombre(q.FieldByName(QStringLiteral("MONTANTPREVU")).AsCurrency() +
                                                        q.FieldByName(QStringLiteral("MONTANTNONPREVU")).AsCurrency()));
            e.AddText(QStringLiteral("SEUIL"), nombre(q.FieldByName(QStringLiteral("SEUIL")).AsCurrency()));
        }
        document.Save(fichier);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // The disk-full case is recognised by the exact wording of the exception, so that text and
        // this one must stay identical. It is shown to the user but not logged; every other error
        // is both.
        if (texte == QStringLiteral("Erreur d'écriture dans le flux")) {
            avertir(QStringLiteral("Espace disque insuffisant"));
        } else {
            avertir(kImpossible);
            log('W', QStringLiteral("PILVO : ") + texte, QStringLiteral("ExtractionExecute"));
        }
        return false;
    }
    avertir(kSucces, mtInformation);
    return true;
}

// Writes the same rows as ExtractionExecute, but as a dBASE table with fixed columns.
bool TdmNomenclatureMarche::ExtractionDbfExecute(const QString& fichier) {
    try {
        // The order of this list is the numbering used below: SetString(r, 3, ...) fills
        // C.RUBRIQUE. Adding or moving a field means renumbering the calls. The longest category
        // name, "Fournitures", has 11 characters and fits the 12 of CATEG.
        const std::vector<dbf::DbfField> champs{
            {QStringLiteral("ETAB."), 'C', 8, 0},      {QStringLiteral("EXERCICE"), 'N', 15, 0},
            {QStringLiteral("CATEG"), 'C', 12, 0},     {QStringLiteral("C.RUBRIQUE"), 'C', 8, 0},
            {QStringLiteral("RUBRIQUE"), 'C', 30, 0},  {QStringLiteral("PROCEDURE"), 'C', 15, 0},
            {QStringLiteral("MONTANT"), 'F', 15, 3},   {QStringLiteral("SEUIL"), 'F', 15, 3}};
        dbf::DbfTable table(champs, dbf::DbfLevel::DBase4);
        db::Query& q = qrSource;
        const auto t = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = table.AppendRecord();
            table.SetString(r, 0, t("ETABLISSEMENT"));
            // The financial year comes from the session, not from the query, so it is the same on
            // every row.
            table.SetInteger(r, 1, session_.anneeExercice);
            // A table row has every column, so an unknown category is written as an empty value
            // here rather than left out.
            table.SetString(r, 2, LibelleCategorie(t("CATEGORIE").trimmed()));
            table.SetString(r, 3, t("CODERUBRIQUE"));
            table.SetString(r, 4, t("LIBELRUBRIQUE"));
            table.SetString(r, 5, t("LIBELPROCEDURE"));
            table.SetCurrency(r, 6, q.FieldByName(QStringLiteral("MONTANTPREVU")).AsCurrency() +
                                        q.FieldByName(QStringLiteral("MONTANTNONPREVU")).AsCurrency());
            table.SetCurrency(r, 7, q.FieldByName(QStringLiteral("SEUIL")).AsCurrency());
        }
        table.Save(CheminTableDbf(fichier));
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // In this export the disk-full message is tied to a different exception text, again
        // compared word for word.
        if (texte == QLatin1String("Fichier DBF invalide.")) {
            avertir(QStringLiteral("Espace disque insuffisant"));
        } else {
            avertir(kImpossible);
            log('W', QStringLiteral("PILVO : ") + texte, QStringLiteral("ExtractionDbfExecute"));
        }
        return false;
    }
    avertir(kSucces, mtInformation);
    return true;
}

}  // namespace qor::pilvo::procurement_forecast
