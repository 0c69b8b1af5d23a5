// The annex statements' data and print. Every value reaches SQL bound; the three kinds of receipts
// are read by one union whose branches join each kind on its own link column.
#include "ledrin/receipts/annex/annex_statements.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::annex {

using report::Band;
using report::BandKind;

namespace {

// Describes how one kind of receipt enters the union. `id` names the key in the receipt's own
// table and also the link column of LIGNES_ENCAISSEMENTS, so the two columns must bear the same
// name. These strings are pasted into the SQL as identifiers, which cannot be bound, so they have
// to stay constants.
struct Genre {
    const char* table;
    const char* id;
    bool regie;
};
// unionGenres makes one SELECT per entry. A line whose link column for a kind is null is dropped
// by that branch's inner join, so a line linked to one kind comes out once even under UNION ALL.
const Genre kGenres[] = {{"ENCAISSEMENTS_COMPTABLES", "ENCAISSEMENT_COMPTABLE_ID", false},
                         {"ENCAISSEMENTS_VAVUV", "ENCAISSEMENT_VAVUV_ID", true},
                         {"ENCAISSEMENTS_TP", "ENCAISSEMENT_TP_ID", false}};

// The liaison account of a line: its receivable version's, else its own.
const char* const kCompteLiaison =
    "(CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.COMPTE_CG_ID ELSE L.COMPTE_CG_ID END)";
// A null mark counts as 'N'. Without the COALESCE, NULL <> 'O' would be unknown in SQL and a line
// never marked would disappear from the waiting lists.
const char* const kAttente = "L.FICHE_ETAB_ID IS NOT NULL AND COALESCE(L.EDITION_ETAT_ANNEXE, 'N') <> 'O'";
// The exact complement of kAttente among lines with FICHE_ETAB_ID set: a null mark fails this test
// and passes the other. Change both together, or a line could be in both states or in neither.
const char* const kEdite = "L.FICHE_ETAB_ID IS NOT NULL AND L.EDITION_ETAT_ANNEXE = 'O'";

// The FROM of one kind: the line, its receipt and establishment, its receivable, its liaison account
// (CL), and for the régisseur receipts the reception and the authorisation account (RV, CH).
QString depuis(const Genre& g) {
    // Callers write their columns and conditions with the aliases set here (L, R, ET, V, C, CL),
    // so renaming one breaks them. The inner joins require a receipt and its establishment, while
    // the left joins keep a line that has no receivable or no account. %2 is used twice, for both
    // sides of the link.
    QString s = QStringLiteral(
                    "FROM LIGNES_ENCAISSEMENTS L JOIN %1 R ON R.%2 = L.%2 "
                    "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID "
                    "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                    "LEFT JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID "
                    "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = %3 ")
                    .arg(QLatin1String(g.table), QLatin1String(g.id), QLatin1String(kCompteLiaison));
    // RV and CH exist in the régisseur branch alone. Columns taken from them must go through the %
    // marks of unionGenres, which put a constant in the other two branches.
    if (g.regie)
        s += QStringLiteral("LEFT JOIN RECEPTIONS_VAVUV RV ON RV.RECEPTION_VAVUV_ID = R.RECEPTION_VAVUV_ID "
                            "LEFT JOIN HABILITATIONS_REGIES_RECETTES H ON H.HABILITATION_VAVUV_ID = RV.HABILITATION_VAVUV_ID "
                            "LEFT JOIN COMPTES_CG CH ON CH.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID ");
    // The text ends with a blank, on which unionGenres relies when it appends the extra join or
    // WHERE directly after it.
    return s;
}

// One SELECT per kind, joined by UNION (ALL when `tous`). `colonnes` may use %ID% (the receipt id),
// %HAB%, %HABLIB% and %JD% (the authorisation account, its label and the journal).
QString unionGenres(const QString& colonnes, const QString& condition, bool tous = true, const QString& jointure = {}) {
    // The condition is repeated in all three branches, so a named parameter such as :etab stands
    // three times in the text while the caller gives its value once.
    QStringList parts;
    for (const Genre& g : kGenres) {
        // Replacing works on a copy, since the marks must still be there for the next kind.
        QString c = colonnes;
        // For the second kind %ID% becomes R.ENCAISSEMENT_VAVUV_ID. A caller that needs the column
        // by name adds its own alias after the mark.
        c.replace(QLatin1String("%ID%"), QStringLiteral("R.") + QLatin1String(g.id));
        // The closing % keeps this from touching %HABLIB%, so the order of the replacements does
        // not matter. The empty string in the other branches keeps the number and types of the
        // columns alike, as a UNION requires.
        c.replace(QLatin1String("%HAB%"), g.regie ? QStringLiteral("COALESCE(CH.NUMERO, '')") : QStringLiteral("''"));
        c.replace(QLatin1String("%HABLIB%"), g.regie ? QStringLiteral("COALESCE(CH.LIBELLE, '')") : QStringLiteral("''"));
        c.replace(QLatin1String("%JD%"), g.regie ? QStringLiteral("COALESCE(RV.NUMERO_JOURNAL, 0)") : QStringLiteral("0"));
        // %RG% gives 1 in the régisseur branch and 0 elsewhere, which tells the reader of a row
        // which branch it came from.
        c.replace(QLatin1String("%RG%"), g.regie ? QStringLiteral("1") : QStringLiteral("0"));
        // `jointure` falls between the FROM and the WHERE and must end with a blank, because WHERE
        // follows it immediately. It can use the aliases of depuis.
        parts << QStringLiteral("SELECT ") + c + QLatin1Char(' ') + depuis(g) + jointure + QStringLiteral("WHERE ") + condition;
    }
    // Plain UNION also removes duplicates between kinds, which a DISTINCT inside one branch cannot
    // do: an establishment with waiting lines of two kinds is listed once. Amounts need UNION ALL,
    // or equal rows would merge.
    return parts.join(tous ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
}

// Reads on a fresh snapshot; a failure is logged as an error and raised again.
template <class F>
void lire(TdmMain& dm, const char* quoi, F&& f) {
    // The callers fill a variable of their own from inside `f`, so the results outlive the read.
    // `quoi` appears only in the log text.
    try {
        dm.LectureCoherente(f);
    } catch (const std::exception& e) {
        dm.GetLog(0, QStringLiteral("LEDRIN : Erreur lors de la lecture des états annexes (%1) : ").arg(QLatin1String(quoi)) +
                         QString::fromUtf8(e.what()),
                  QStringLiteral("E"));
        // A bare throw passes on the same exception object, so callers can still catch it by its
        // real type.
        throw;
    }
}

// std::int64_t is long on some platforms and long long on others; the cast hands db::Value the
// same type on both.
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }

// Reads by position: the SELECT must give the id, the code and the label in that order. An empty
// result gives an empty list.
std::vector<Choix> choix(db::Query& q) {
    std::vector<Choix> r;
    for (q.First(); !q.Eof(); q.Next())
        r.push_back({q.Fields(0).AsLargeInt(), q.Fields(1).AsString().trimmed(), q.Fields(2).AsString().trimmed()});
    return r;
}

}  // namespace

QString TexteRecetteExterne(const QString& valeur) {
    // The copy is shortened for the comparison alone. "o  " gives "Oui", but "X " comes back with
    // its blank, and " O" is not recognised because leading blanks stay.
    QString t = valeur;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    if (t.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0) return QStringLiteral("Oui");
    if (t.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) return QStringLiteral("Non");
    return valeur;
}

QString TexteRegie(const QString& compte, int numeroJournal) {
    // %JD% gives 0 when the line has no reception or is of another kind, and the whole text is
    // then empty even if there is an account. With account "A1", journal 12 gives "A1 - JD N° 12"
    // and journal 0 gives nothing.
    if (numeroJournal < 1) return QString();
    return compte + QString::fromUtf8(" - JD N° ") + QString::number(numeroJournal);
}

// ---- lines awaiting a statement ----

TdmEtatsAnnexesAttente::TdmEtatsAnnexesAttente(TdmMain& dm, const SessionContext& contexte)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), contexte_(contexte) {
    // The handlers are attached by column name, so the names must match the columns and aliases
    // selected in DefinirRequeteGrilleVisu. They change the text shown, while the field keeps its
    // value for code that reads it.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("DATE_SAISIE"), [](const db::Field& f) {
        return f.IsNull() ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yy"));
    });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("RECETTE_EXTERNE"),
                                   [](const db::Field& f) { return TexteRecetteExterne(f.AsString()); });
    // The handler runs with the dataset on the row shown, so the journal is that row's.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("COMPTE"), [this](const db::Field& f) {
        // The lambda keeps `this`, so the object must stay at the same address as long as the grid
        // can ask for text.
        return TexteRegie(f.AsString().trimmed(), qrGrilleVisu.FieldByName(QStringLiteral("NUMERO_JOURNAL")).AsInteger());
    });
}

// The dataset was created on the connection of `dm`, so `dm` must outlive this object.
TdmEtatsAnnexesAttente::~TdmEtatsAnnexesAttente() { qrGrilleVisu.Close(); }

std::vector<Choix> TdmEtatsAnnexesAttente::RechercherEtablissements(const QString& agence) {
    std::vector<Choix> r;
    lire(dm_, "établissements", [&] {
        // The union sits in a derived table so that the ORDER BY can use an expression. With codes
        // A, B and C and agency B the order is B, A, C; if the agency has no waiting line, plain
        // code order remains.
        const QString sql =
            QStringLiteral("SELECT E.ETAB_ID, E.ETABLISSEMENT_ID, E.PATRONYME FROM (") +
            unionGenres(QStringLiteral("DISTINCT ET.ETAB_ID, ET.ETABLISSEMENT_ID, ET.PATRONYME"),
                        QLatin1String(kAttente) + QStringLiteral(" AND L.TROP_PERCU_ID IS NULL"), false) +
            QStringLiteral(") E ORDER BY CASE WHEN E.ETABLISSEMENT_ID = :agence THEN 0 ELSE 1 END, E.ETABLISSEMENT_ID");
        // :agence serves the sort only, so an unknown agency removes no row.
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("agence"), agence}});
        r = choix(*q);
    });
    return r;
}

std::vector<Choix> TdmEtatsAnnexesAttente::RechercherCompteLiaison(const QString& etablissementId) {
    std::vector<Choix> r;
    lire(dm_, "comptes de liaison", [&] {
        // The account comes from a left join and can be missing. The test on CL.COMPTE_CG_ID keeps
        // such lines from adding an entry without id or number to the list.
        const QString sql = QStringLiteral("SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM (") +
                            unionGenres(QStringLiteral("DISTINCT CL.COMPTE_CG_ID, CL.NUMERO, CL.LIBELLE"),
                                        QLatin1String(kAttente) +
                                            QStringLiteral(" AND L.TROP_PERCU_ID IS NULL AND ET.ETABLISSEMENT_ID = :etab "
                                                           "AND CL.COMPTE_CG_ID IS NOT NULL"),
                                        false) +
                            QStringLiteral(") C ORDER BY C.NUMERO");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("etab"), etablissementId}});
        r = choix(*q);
    });
    return r;
}

// Fills two results from one execution: the returned rows and the open dataset that the grid
// shows. Its filter is not that of the two lists above: it asks for a DATE_VALIDATION and does not
// test TROP_PERCU_ID, so the list and the grid can differ for one account.
std::vector<LigneAttente> TdmEtatsAnnexesAttente::DefinirRequeteGrilleVisu(const QString& etablissementId,
                                                                         std::optional<std::int64_t> compteId) {
    std::vector<LigneAttente> r;
    lire(dm_, "grille", [&] {
        // Without an account the statement still runs (the grid gets its columns) and matches nothing.
        const QString sql = unionGenres(
            QStringLiteral("L.LIGNE_ENCAISSEMENT_ID, ET.ETABLISSEMENT_ID, COALESCE(C.NUMERO, '') AS NUMERO_CREANCE, "
                           "R.NUMERO, R.DATE_SAISIE, L.MONTANT, "
                           "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.REFERENCE ELSE L.REFERENCE END AS REFERENCE, "
                           "L.RECETTE_EXTERNE, %HAB% AS COMPTE, %JD% AS NUMERO_JOURNAL"),
            QLatin1String(kAttente) + QStringLiteral(" AND R.DATE_VALIDATION IS NOT NULL AND ET.ETABLISSEMENT_ID = :etab AND ") +
                QLatin1String(kCompteLiaison) + QStringLiteral(" = :compte"));
        auto& q = qrGrilleVisu;
        // The previous selection is still open from the last call and is closed before its SQL is
        // replaced.
        q.Close();
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("etab")).SetValue(etablissementId);
        // A null parameter makes the comparison with :compte unknown for every row, which is how a
        // missing account yields an empty grid with its columns.
        q.ParamByName(QStringLiteral("compte")).SetValue(compteId ? I(*compteId) : db::Value());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            LigneAttente l;
            // The fields are read by position, so a column added to or moved in the SELECT above
            // must be followed here.
            l.ligneId = q.Fields(0).AsLargeInt();
            l.etablissementId = q.Fields(1).AsString().trimmed();
            l.numeroCreance = q.Fields(2).AsString().trimmed();
            l.numeroEncaissement = q.Fields(3).AsInteger();
            l.dateSaisie = q.Fields(4).AsDate();
            l.montant = q.Fields(5).AsCurrency();
            // Reference and external mark keep their blanks here; TexteRecetteExterne ignores
            // trailing ones when it compares.
            l.reference = q.Fields(6).AsString();
            l.recetteExterne = q.Fields(7).AsString();
            l.compteHabilitation = q.Fields(8).AsString().trimmed();
            l.numeroJournal = q.Fields(9).AsInteger();
            r.push_back(l);
        }
        // The loop leaves the dataset past its last row. Going back to the first gives the grid
        // and the COMPTE handler, which reads the current row, a valid starting point.
        q.First();
    });
    return r;
}

namespace {

// What a store of the free text compares: the whole line, its printed mark and its text among them.
LecturesEnregistrement lecturesLigne(std::int64_t ligneId) {
    return {{QStringLiteral("SELECT * FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :ligne"),
             {{QStringLiteral("ligne"), I(ligneId)}}}};
}

}  // namespace

std::optional<DetailAttente> TdmEtatsAnnexesAttente::RechercherDonneesDetail(std::int64_t ligneId,
                                                                            EmpreinteEnregistrement* empreinte) {
    std::optional<DetailAttente> r;
    lire(dm_, "détail", [&] {
        // Taken before what the dialog shows: a change made in between is refused at the save.
        if (empreinte) empreinte->Charger(dm_.MyConnection(), lecturesLigne(ligneId));
        // The condition includes kAttente, so a line printed in the meantime is not found although
        // it still exists. The extra join adds CP, the account of the receipt itself, beside CL,
        // the liaison account of the line.
        const QString sql = unionGenres(
            QStringLiteral("ET.ETABLISSEMENT_ID, ET.PATRONYME, COALESCE(C.NUMERO, ''), "
                           "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN L.RECETTE_EXTERNE ELSE '' END, "
                           "R.NUMERO, R.DATE_SAISIE, COALESCE(CL.NUMERO, ''), COALESCE(CL.LIBELLE, ''), "
                           "COALESCE(CP.NUMERO, ''), COALESCE(CP.LIBELLE, ''), "
                           "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.REFERENCE ELSE L.REFERENCE END, "
                           "%HAB%, %HABLIB%, %JD%, L.MONTANT, COALESCE(L.LIBELLE_ETAT_ANNEXE, ''), %RG% "),
            QLatin1String(kAttente) + QStringLiteral(" AND L.LIGNE_ENCAISSEMENT_ID = :ligne"), true,
            QStringLiteral("LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = R.COMPTE_CG_ID "));
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("ligne"), I(ligneId)}});
        // This leaves the lambda, not the method: `r` stays empty and the caller gets nullopt. A
        // fingerprint passed in has already been loaded by then.
        if (q->IsEmpty()) return;
        DetailAttente d;
        d.etablissementId = q->Fields(0).AsString().trimmed();
        d.patronyme = q->Fields(1).AsString().trimmed();
        d.numeroCreance = q->Fields(2).AsString().trimmed();
        d.recetteExterne = q->Fields(3).AsString().trimmed();
        d.numeroEncaissement = q->Fields(4).AsInteger();
        d.dateSaisie = q->Fields(5).AsDate();
        d.compteLiaison = q->Fields(6).AsString().trimmed();
        d.libelleLiaison = q->Fields(7).AsString().trimmed();
        d.comptePaiement = q->Fields(8).AsString().trimmed();
        d.libellePaiement = q->Fields(9).AsString().trimmed();
        // The reference and, below, the free text are not trimmed: the dialog gets them with the
        // blanks they are stored with.
        d.reference = q->Fields(10).AsString();
        d.compteHabilitation = q->Fields(11).AsString().trimmed();
        d.libelleHabilitation = q->Fields(12).AsString().trimmed();
        d.numeroJournal = q->Fields(13).AsInteger();
        d.montant = q->Fields(14).AsCurrency();
        d.zoneLibre = q->Fields(15).AsString();
        // Taken from the branch and not deduced from the account or journal, since a régisseur
        // receipt may have neither.
        d.regie = q->Fields(16).AsInteger() == 1;
        r = d;
    });
    return r;
}

bool TdmEtatsAnnexesAttente::MettreAJourZoneLibre(std::int64_t ligneId, const QString& texte,
                                                  EmpreinteEnregistrement& empreinte) {
    try {
        // Check, write, read again and commit share this one transaction. An exception at any of
        // these steps leaves the block before Commit, and the guard undoes the write.
        TransactionGuard g(dm_);
        // The line as the dialog loaded it, read again under lock: a line another workstation printed
        // meanwhile would otherwise wait again and print twice, and another's text would be lost.
        empreinte.Verifier(dm_.MyConnection());
        // The UPDATE does not test the printed mark itself. It depends on the check just above,
        // without which writing 'N' would put a printed line back among the waiting ones. A null
        // mark becomes 'N', which kAttente treats alike. Text past 30 characters is cut without
        // notice: of 35 characters the last 5 are lost.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET LIBELLE_ETAT_ANNEXE = :texte, EDITION_ETAT_ANNEXE = 'N' "
                               "WHERE LIGNE_ENCAISSEMENT_ID = :ligne"),
                {{QStringLiteral("texte"), texte.left(30)}, {QStringLiteral("ligne"), I(ligneId)}});
        // Read before the commit, so the new fingerprint describes this write and not one another
        // user makes just after it.
        const QByteArray apres = empreinte.Relire(dm_.MyConnection());
        g.Commit();
        // Adopted only after a successful commit. If the commit fails, the fingerprint still
        // describes the old row, which is what the table then holds.
        empreinte.Adopter(apres);
    } catch (const db::DbDuplicateKey&) {
        // A duplicate key and a conflict are turned into the application's exceptions with a text
        // for the user. Database and application errors go up unchanged and without a log entry
        // here; other exceptions are logged first.
        throw EDBKeyViolation(QStringLiteral("Etats annexes en attente déjà mis à jour"));
    } catch (const db::DbConflict&) {
        throw EDBMAJDeadLock(QString::fromUtf8("Etats annexes modifiée par un tiers"));
    } catch (const db::DbError&) {
        throw;
    } catch (const EQorError&) {
        throw;
    } catch (const std::exception& e) {
        dm_.GetLog(0, QString::fromUtf8("LEDRIN : Erreur lors de la mise à jour des états annexes en attente : ") +
                          QString::fromUtf8(e.what()),
                   QStringLiteral("E"));
        throw;
    }
    // The result is true whenever the method returns; failures are reported by exceptions.
    return true;
}

// ---- statement documents ----

int ControlerDemande(const DemandeEtatAnnexe& d, int exercice, const QDate& dateTravail) {
    // Only the first failing check is reported. The limits themselves are accepted: a one-day
    // period, a start on 1 January and an end on the working date all pass. The upper limit is the
    // working date, not the end of the exercise.
    if (!d.compteId) return 158;
    if (d.fin < d.debut) return 210;
    if (d.debut < QDate(exercice, 1, 1)) return 348;
    if (d.fin > dateTravail) return 349;
    return 0;
}

TdmEtatsAnnexesDocs::TdmEtatsAnnexesDocs(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

std::vector<EtablissementArbre> TdmEtatsAnnexesDocs::ConstruireArbre() {
    std::vector<EtablissementArbre> r;
    try {
        dm_.LectureCoherente([&] {
            // Each line gives 1 if printed and 0 if not, and MAX reduces them per establishment:
            // 0, 0, 1 gives 1, so the establishment has printed lines. Repeated rows do not alter
            // a maximum, so UNION ALL is enough.
            const QString sql =
                QStringLiteral("SELECT E.ETABLISSEMENT_ID, MAX(E.EDITE) FROM (") +
                unionGenres(QStringLiteral("ET.ETABLISSEMENT_ID, CASE WHEN L.EDITION_ETAT_ANNEXE = 'O' THEN 1 ELSE 0 END AS EDITE"),
                            QStringLiteral("L.FICHE_ETAB_ID IS NOT NULL")) +
                QStringLiteral(") E GROUP BY E.ETABLISSEMENT_ID ORDER BY E.ETABLISSEMENT_ID");
            auto q = db::OpenStatement(dm_.MyConnection(), sql);
            for (q->First(); !q->Eof(); q->Next())
                r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsInteger() == 1});
        });
    } catch (const std::exception& e) {
        dm_.GetLog(0, QString::fromUtf8("LEDRIN : Erreur lors de la création de l'arbre des états annexes : ") +
                          QString::fromUtf8(e.what()),
                   QStringLiteral("E"));
        throw;
    }
    return r;
}

std::vector<LigneDocument> TdmEtatsAnnexesDocs::DefinirRequeteGrilleVisu(int niveau, const QString& etablissementId,
                                                                       Currency& total, bool attente) {
    std::vector<LigneDocument> r;
    // Cleared before the read, so the caller does not keep the previous total at level 0, on an
    // empty result or when the read fails.
    total = Currency();
    lire(dm_, "documents", [&] {
        if (niveau == 0) {
            // UNION makes each pair appear once, however many lines and kinds stand behind it.
            // This level ignores `etablissementId`, and its rows carry no amount, receipt number
            // or id.
            const QString sql = QStringLiteral("SELECT P.ETABLISSEMENT_ID, P.NUMERO FROM (") +
                                unionGenres(QStringLiteral("DISTINCT ET.ETABLISSEMENT_ID, CL.NUMERO"), QLatin1String(kEdite), false) +
                                QStringLiteral(") P ORDER BY P.ETABLISSEMENT_ID, P.NUMERO");
            auto q = db::OpenStatement(dm_.MyConnection(), sql);
            for (q->First(); !q->Eof(); q->Next()) {
                LigneDocument l;
                l.etablissementId = q->Fields(0).AsString().trimmed();
                l.compteLiaison = q->Fields(1).AsString().trimmed();
                r.push_back(l);
            }
            return;
        }
        // `attente` counts at level 2 only; level 1 shows printed lines whatever its value.
        const bool enAttente = niveau == 2 && attente;
        // %ID% gets one alias because the key column has a different name in each kind. The two
        // ids end the sort so that receipts of different kinds bearing the same number still come
        // out in a fixed order.
        const QString sql = QStringLiteral("SELECT * FROM (") +
                            unionGenres(QStringLiteral("CL.NUMERO AS COMPTE, R.NUMERO, L.MONTANT, L.LIGNE_ENCAISSEMENT_ID, "
                                                       "%ID% AS ENCAISSEMENT_ID"),
                                        QLatin1String(enAttente ? kAttente : kEdite) +
                                            QStringLiteral(" AND ET.ETABLISSEMENT_ID = :etab")) +
                            QStringLiteral(") D ORDER BY D.COMPTE, D.NUMERO, D.ENCAISSEMENT_ID, D.LIGNE_ENCAISSEMENT_ID");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("etab"), etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            LigneDocument l;
            l.etablissementId = etablissementId;
            l.compteLiaison = q->Fields(0).AsString().trimmed();
            l.numeroEncaissement = q->Fields(1).AsInteger();
            l.montant = q->Fields(2).AsCurrency();
            l.ligneId = q->Fields(3).AsLargeInt();
            l.encaissementId = q->Fields(4).AsLargeInt();
            // Summed from the rows returned, so the total always matches the grid.
            total += l.montant;
            r.push_back(l);
        }
    });
    return r;
}

std::vector<Choix> TdmEtatsAnnexesDocs::RechercherCompteLiaison(const QString& etablissementId, bool attente) {
    std::vector<Choix> r;
    lire(dm_, "comptes de liaison", [&] {
        // Overpayments are left out of the waiting accounts only; a printed line counts whatever
        // its TROP_PERCU_ID.
        const QString condition = (attente ? QLatin1String(kAttente) + QStringLiteral(" AND L.TROP_PERCU_ID IS NULL")
                                           : QString::fromLatin1(kEdite)) +
                                  QStringLiteral(" AND ET.ETABLISSEMENT_ID = :etab AND CL.COMPTE_CG_ID IS NOT NULL");
        const QString sql = QStringLiteral("SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM (") +
                            unionGenres(QStringLiteral("DISTINCT CL.COMPTE_CG_ID, CL.NUMERO, CL.LIBELLE"), condition, false) +
                            QStringLiteral(") C ORDER BY C.NUMERO");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("etab"), etablissementId}});
        r = choix(*q);
    });
    return r;
}

namespace {

// Opens no snapshot or transaction of its own; the caller must provide one. The reprint and
// RechercherDonneesReport call it inside lire, the first print inside the transaction that also
// marks the lines.
std::vector<LigneEtat> lignesEtat(TdmMain& dm, const QString& etablissementId, std::int64_t compteId, const QDate& debut,
                                  const QDate& fin, bool attente) {
    // BETWEEN includes both end dates. The sort goes by date, then receipt, then line, and is the
    // order in which the statement prints them.
    const QString sql =
        QStringLiteral("SELECT * FROM (") +
        unionGenres(QStringLiteral("R.DATE_SAISIE, R.TIREUR, L.MONTANT, COALESCE(L.LIBELLE_ETAT_ANNEXE, '') AS ZONE, "
                                   "L.LIGNE_ENCAISSEMENT_ID, "
                                   "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.REFERENCE ELSE L.REFERENCE END AS REF, "
                                   "%ID% AS ENCAISSEMENT_ID"),
                    QLatin1String(attente ? kAttente : kEdite) +
                        QStringLiteral(" AND ET.ETABLISSEMENT_ID = :etab AND R.DATE_SAISIE BETWEEN :debut AND :fin AND ") +
                        QLatin1String(kCompteLiaison) + QStringLiteral(" = :compte")) +
        QStringLiteral(") D ORDER BY D.DATE_SAISIE, D.ENCAISSEMENT_ID, D.LIGNE_ENCAISSEMENT_ID");
    auto q = db::OpenStatement(dm.MyConnection(), sql,
                               {{QStringLiteral("etab"), etablissementId},
                                {QStringLiteral("debut"), debut},
                                {QStringLiteral("fin"), fin},
                                {QStringLiteral("compte"), I(compteId)}});
    std::vector<LigneEtat> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneEtat l;
        l.dateSaisie = q->Fields(0).AsDate();
        l.tireur = q->Fields(1).AsString().trimmed();
        l.montant = q->Fields(2).AsCurrency();
        l.zoneLibre = q->Fields(3).AsString();
        l.ligneId = q->Fields(4).AsLargeInt();
        l.reference = q->Fields(5).AsString();
        l.encaissementId = q->Fields(6).AsLargeInt();
        r.push_back(l);
    }
    return r;
}

}  // namespace

std::vector<LigneEtat> TdmEtatsAnnexesDocs::RechercherDonneesReport(const QString& etablissementId, std::int64_t compteId,
                                                                  const QDate& debut, const QDate& fin, bool attente) {
    std::vector<LigneEtat> r;
    // The same read as the print uses, but on a separate snapshot: lines may change between this
    // call and EditerEtatAnnexe, which reads them again.
    lire(dm_, "état", [&] { r = lignesEtat(dm_, etablissementId, compteId, debut, fin, attente); });
    return r;
}

ResultatEdition TdmEtatsAnnexesDocs::EditerEtatAnnexe(const DemandeEtatAnnexe& d,
                                                      const std::function<void(report::Report&)>& apercu) {
    // A request without account ends here before any read, and `d.compteId` can be dereferenced
    // below.
    if (!d.compteId) return ResultatEdition::Vide;
    DonneesEtat e;
    e.exercice = contexte_.anneeExercice;
    e.dateTravail = contexte_.dateTravail;
    e.compteTexte = d.compteTexte;
    e.titreColonne = d.titreColonne;
    e.debut = d.debut;
    e.fin = d.fin;
    // Called inside the read or transaction of each path, so the heading and the lines come from
    // the same state of the data.
    auto lireEtablissement = [&] {
        // Two establishments are involved: name, town and head come from the one requested, while
        // the accounting officer comes from the login establishment through the subquery.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.VILLE, E.CHEF_ETABLISSEMENT, "
                                                  "(SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :courant) "
                                                  "FROM ETABLISSEMENTS E "
                                                  "WHERE E.ETABLISSEMENT_ID = :etab"),
                                   {{QStringLiteral("etab"), d.etablissementId},
                                    {QStringLiteral("courant"), contexte_.etablissementId}});
        // An unknown establishment is not an error here: the heading fields stay empty and the
        // lines decide the result.
        if (q->IsEmpty()) return;
        e.etablissementId = q->Fields(0).AsString().trimmed();
        e.patronyme = q->Fields(1).AsString().trimmed();
        e.ville = q->Fields(2).AsString().trimmed();
        e.chef = q->Fields(3).AsString().trimmed();
        e.comptable = q->Fields(4).AsString().trimmed();
        e.academie = TEntetePage::Lire(dm_.MyConnection(), d.etablissementId).academie;
    };
    // The report and the flag live only for this call. `apercu` must therefore keep no reference
    // to the report, and printingCompleted must be emitted before it returns; otherwise the result
    // is "not printed".
    auto montrer = [&](const std::vector<LigneEtat>& lignes) {
        e.lignes = lignes;
        auto etat = CreerEtatSommesPercues(e);
        bool imprime = false;
        QObject::connect(etat.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        apercu(*etat);
        return imprime;
    };

    if (!d.attente) {
        // A reprint reads the printed lines and writes nothing.
        std::vector<LigneEtat> lignes;
        // The read is over before the preview opens, so a reprint left on screen keeps no read
        // going.
        lire(dm_, "état", [&] {
            lireEtablissement();
            lignes = lignesEtat(dm_, d.etablissementId, *d.compteId, d.debut, d.fin, false);
        });
        if (lignes.empty()) return ResultatEdition::Vide;
        return montrer(lignes) ? ResultatEdition::Imprime : ResultatEdition::NonImprime;
    }

    // A first print: the lines read in the print's transaction are the ones marked, by their ids,
    // and the mark is kept only once the statement went out.
    try {
        // The transaction stays open while the preview is shown, with the marks already written
        // but not committed. An exception raised by the preview also leaves without Commit and so
        // undoes the marks.
        TransactionGuard g(dm_);
        lireEtablissement();
        const std::vector<LigneEtat> lignes = lignesEtat(dm_, d.etablissementId, *d.compteId, d.debut, d.fin, true);
        if (lignes.empty()) return ResultatEdition::Vide;
        // By slices of ids: a statement's lines may outnumber a statement's parameters.
        constexpr std::size_t kTranche = 1000;
        std::int64_t marquees = 0;
        // With 2500 lines the slices start at 0, 1000 and 2000, and the last one holds 500 ids.
        // They all run in the same transaction, so the slices are kept or undone together.
        for (std::size_t debut = 0; debut < lignes.size(); debut += kTranche) {
            QStringList noms;
            db::NamedValues v;
            for (std::size_t i = debut; i < std::min(lignes.size(), debut + kTranche); ++i) {
                // The numbering restarts in each slice, from l0 to at most l999. The colon belongs
                // to the SQL text only, and the bound name goes without it.
                noms << QStringLiteral(":l%1").arg(i - debut);
                v.push_back({QStringLiteral("l%1").arg(i - debut), I(lignes[i].ligneId)});
            }
            // Adds up the rows really changed. The test on the mark is repeated in the UPDATE so
            // that a line already printed by someone else is not counted: with 1200 lines read and
            // one of them taken, 1000 + 199 = 1199 and the check below raises. This happens before
            // the preview, so nothing has been shown yet.
            marquees += db::Run(dm_.MyConnection(),
                                QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = 'O' WHERE "
                                               "COALESCE(EDITION_ETAT_ANNEXE, 'N') <> 'O' AND LIGNE_ENCAISSEMENT_ID IN (") +
                                    noms.join(QLatin1Char(',')) + QLatin1Char(')'),
                                v);
        }
        // Fewer rows than read: another workstation printed some of them since this snapshot.
        if (marquees != static_cast<std::int64_t>(lignes.size()))
            throw EDBMAJDeadLock(QString::fromUtf8("Etats annexes modifiée par un tiers"));
        if (!montrer(lignes)) return ResultatEdition::NonImprime;  // rolled back by the guard
        g.Commit();
        return ResultatEdition::Imprime;
    } catch (const db::DbDuplicateKey&) {
        // The same translation as in MettreAJourZoneLibre: a conflict raised by the database and a
        // short count above reach the user with the same message.
        throw EDBKeyViolation(QStringLiteral("Etats annexes déjà mis à jour"));
    } catch (const db::DbConflict&) {
        throw EDBMAJDeadLock(QString::fromUtf8("Etats annexes modifiée par un tiers"));
    } catch (const db::DbError&) {
        throw;
    } catch (const EQorError&) {
        throw;
    } catch (const std::exception& ex) {
        dm_.GetLog(0, QString::fromUtf8("LEDRIN : Erreur lors de la mise à jour des états annexes : ") +
                          QString::fromUtf8(ex.what()),
                   QStringLiteral("E"));
        throw;
    }
}

// ---- the statement ----

namespace {

// Gives the date alone, with a four-digit year; the detail rows use two digits. An invalid date
// gives an empty text.
QString dateHeure(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Builds the report from `d` alone, without reading the database, so the same data always give the
// same layout. The data source is moved into the report, which can then outlive `d`.
std::unique_ptr<report::Report> CreerEtatSommesPercues(const DonneesEtat& d) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu avant impression des états annexes."));
    r->setDocumentName(QStringLiteral("ETAT DES SOMMES PERCUES"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);

    // Column names and order must agree with addRow below and with the fields of the detail band.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DATE"), QStringLiteral("TIREUR"), QStringLiteral("MONTANT"), QStringLiteral("ZONE"),
                    QStringLiteral("REFERENCE")});
    Currency total;
    for (const LigneEtat& l : d.lignes) {
        // The amount is stored as a Currency, not as text, because the detail band fetches it with
        // ctx.currency and formats it there.
        source->addRow({l.dateSaisie.toString(QStringLiteral("dd/MM/yy")), l.tireur, QVariant::fromValue(l.montant),
                        l.zoneLibre, l.reference});
        // Totalled while the rows are added, so the summary can print it as plain text and it
        // covers exactly the rows of the statement.
        total += l.montant;
    }
    r->setDataSource(std::move(source));

    constexpr double largeur = 281, h = 5;
    // The column titles belong to this band too, so they are repeated with the heading on every
    // page.
    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de ") + d.academie, QRectF(0, 0, 90, h));
    tete.addText(QStringLiteral("Exercice ") + QString::number(d.exercice), QRectF(0, 5, 90, h));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(90, 0, 34, h)).setBold(true);
    tete.addText(d.etablissementId + QLatin1Char(' ') + d.patronyme + QLatin1Char(' ') + d.ville, QRectF(124, 0, 106, h));
    auto& page = tete.addSystem(report::SystemValue::PageNumber, QRectF(231, 0, 50, h));
    page.setPrefix(QString::fromUtf8("Page n°"));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
    tete.addText(QStringLiteral("Edité le : ") + dateHeure(d.dateTravail), QRectF(201, 5, 80, h)).setAlignment(Qt::AlignRight);
    auto& titre = tete.addText(QStringLiteral("ETAT DES SOMMES PERCUES"), QRectF(0, 13, largeur, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(QStringLiteral("AU COMPTE ") + d.compteTexte, QRectF(0, 20, largeur, h)).setAlignment(Qt::AlignHCenter);
    tete.addText(QStringLiteral("PERIODE DU ") + dateHeure(d.debut) + QStringLiteral(" AU ") + dateHeure(d.fin),
                 QRectF(0, 25, largeur, h))
        .setAlignment(Qt::AlignHCenter);
    struct Colonne {
        QString titre;
        double x, w;
    };
    // Each column starts where the one before it ends: 0 + 25 = 25, 25 + 80 = 105, 105 + 35 = 140,
    // 140 + 70 = 210, and 210 + 71 = 281, which is `largeur`. Changing a width means moving the
    // following columns and the fields of the detail band.
    const Colonne cols[] = {{QStringLiteral("Date"), 0, 25},       {QStringLiteral("Partie versante"), 25, 80},
                            {QStringLiteral("Montant"), 105, 35},  {d.titreColonne, 140, 70},
                            {QString::fromUtf8("Référence"), 210, 71}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(c.titre, QRectF(c.x, 32, c.w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    // The title boxes end at 32 + 6 = 38, so the first row starts 1 below their frame.
    tete.setHeight(39);

    Band& ligne = r->addBand(BandKind::Detail);
    // Text fields start 1 inside their column so as not to touch its edge: the first column runs
    // from 0 to 25 and its field from 1 to 24. The amount, aligned right, keeps its margin of 1 on
    // the right side instead.
    ligne.addField(QStringLiteral("DATE"), QRectF(1, 0, 23, h));
    ligne.addField(QStringLiteral("TIREUR"), QRectF(26, 0, 78, h));
    ligne.addComputed([](const report::RenderContext& ctx) -> report::ComputedValue {
                          return MontantToStr(ctx.currency(QStringLiteral("MONTANT")));
                      },
                      QRectF(105, 0, 34, h))
        .setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("ZONE"), QRectF(141, 0, 68, h));
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(211, 0, 70, h));
    ligne.setHeight(h + 0.5);

    Band& fin = r->addBand(BandKind::Summary);
    fin.addLine(QLineF(0, 0.5, largeur, 0.5));
    fin.addText(QStringLiteral("Total"), QRectF(60, 2, 40, h)).setBold(true);
    // Same left edge and width as the amounts of the detail band, so the total lines up under
    // them.
    fin.addText(MontantToStr(total), QRectF(105, 2, 34, h)).setAlignment(Qt::AlignRight);
    fin.addText(QStringLiteral("A ") + d.ville + QStringLiteral(", le ") + dateHeure(d.dateTravail), QRectF(0, 10, largeur, h))
        .setAlignment(Qt::AlignHCenter);
    fin.addText(QStringLiteral("L'ordonnateur"), QRectF(20, 18, 80, h)).setAlignment(Qt::AlignHCenter);
    // The head of the requested establishment signs on the left, and the accounting officer of the
    // login establishment on the right. A missing name leaves the space under the title blank.
    fin.addText(d.chef, QRectF(20, 23, 80, h)).setAlignment(Qt::AlignHCenter);
    fin.addText(QStringLiteral("L'Agent comptable"), QRectF(180, 18, 80, h)).setAlignment(Qt::AlignHCenter);
    fin.addText(d.comptable, QRectF(180, 23, 80, h)).setAlignment(Qt::AlignHCenter);
    // The names end at 23 + 5 = 28; lines added below them need a greater height here.
    fin.setHeight(30);
    return r;
}

}  // namespace qor::ledrin::annex
