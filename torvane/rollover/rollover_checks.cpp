/*
 * Holds the table of checks made on the previous year's base and turns their outcome into lines of
 * text. A row carries its SQL, its wording and possibly a special routine, which then runs in
 * place of the plain queries. ResultatsControles::Executer finds a row by its code, fills a fresh
 * result and stores it under that code. The reading methods work from those stored results and run
 * nothing, so a check has to be executed before its answer means something. Checks on transfer
 * sets also share one work folder, cleared of the set's files after each zip.
 */
#include "torvane/rollover/rollover_checks.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <stdexcept>

#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_table.h"
#include "torvane/rollover/row_copy.h"

namespace qor::torvane::rollover {

namespace {

using S = SectionControle;

// The establishments the general-accounting checks look at, and those of the budget checks.
const QString kGene = QStringLiteral("E.COMPTA_GENE = 'O'");
// These fragments name the alias E, so a query that receives one has to join ETABLISSEMENTS under
// that alias.
const QString kBud = QStringLiteral("E.COMPTA_BUD = 'O'");
// Scope of RG11a, RG11b, RG21 and RG22: an establishment that keeps only one of the two
// accountings is left out of them.
const QString kBudGene = QStringLiteral("E.COMPTA_BUD = 'O' AND E.COMPTA_GENE = 'O'");
// The cash offices of the establishments that are not financial statements only.
const QString kRegies = QStringLiteral(
    "FROM REGIES_COMPTES C JOIN REGIES R ON R.VAVUV_ID = C.VAVUV_ID "
    "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID WHERE COALESCE(E.VUREN, 'N') = 'N' ");

// A general account of the previous base having one of these functions.
QString fonction(const QString& compte, const QString& fonctions) {
    // Gives a condition to put inside a query, not a query. compte is a column of the surrounding
    // query, such as L.COMPTE_CG_ID, and fonctions goes into the IN list as it stands, so its
    // codes must arrive quoted and separated by commas. The subquery uses the aliases FC and F; a
    // column passed in under one of these would resolve to the inner table instead of the outer
    // one.
    return QStringLiteral("EXISTS (SELECT 1 FROM COMPTES_CG FC JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = "
                          "FC.COMPTE_REFERENCE_ID WHERE FC.COMPTE_CG_ID = %1 AND F.FONCTION_ID IN (%2))")
        .arg(compte, fonctions);
}

QString patronyme(db::Connection& c, const QString& code) {
    // Runs one query per call, with the code bound as a parameter rather than written into the
    // SQL.
    return Droite(db::ScalarString(c, QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), code}}));
}

// Budget lists: sorted codes, then "     code name".
void libellerEtablissements(ContexteControles& x, ResultatControle& r) {
    // Takes a copy because r.liste is emptied and refilled. Sorting happens on the bare codes,
    // before the names are added: B2, A1, B2 ends as two lines, A1 then B2. A second pass over the
    // same result would take the finished labels for codes, so this has to run once per result.
    QStringList codes = r.liste;
    codes.removeDuplicates();
    codes.sort();
    r.liste.clear();
    for (const QString& code : codes) r.liste << QStringLiteral("     ") + code + QLatin1Char(' ') + patronyme(*x.ancienne, code);
}

// Cash-office lists: sorted "code=officer" pairs, then "     officer (code name)".
void libellerRegies(ContexteControles& x, ResultatControle& r) {
    // A pair starts with the establishment code, so the list is ordered by establishment and then
    // by officer, although the printed line begins with the officer. Duplicates are judged on the
    // whole pair: two officers of one establishment stay two lines.
    QStringList paires = r.liste;
    paires.removeDuplicates();
    paires.sort();
    r.liste.clear();
    for (const QString& p : paires) {
        // The cut is at the first equals sign, so an officer's name may contain one but a code may
        // not. For "A1=R2", eg is 2, the code is "A1" and p.mid(3) gives "R2".
        const qsizetype eg = p.indexOf(QLatin1Char('='));
        const QString code = p.left(eg);
        r.liste << QStringLiteral("     ") + p.mid(eg + 1) + QStringLiteral(" (") + code + QLatin1Char(' ') +
                       patronyme(*x.ancienne, code) + QLatin1Char(')');
    }
}

// Closing step of a run, which makes the list readable. General-accounting lists stay raw:
// LignesControle puts their entries into the check's sentence, and libelles still needs the codes
// as the queries returned them.
void apresRequetes(const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
    if (!c.liste) return;
    if (c.section == S::ComptaBudgetaire)
        libellerEtablissements(x, r);
    else if (c.section == S::Regies)
        libellerRegies(x, r);
}

// The queries of a row are alternatives tried in order. The first one that returns rows settles
// the check and the later ones are not run, so the list holds the rows of that query alone. The
// values in v are passed to whichever queries are opened, which is why only a check whose SQL has
// named parameters comes here directly instead of through ExecuterRequetes.
void executerAvec(const ControleBasculement& c, ContexteControles& x, ResultatControle& r, const db::NamedValues& v) {
    QSet<QString> vus;
    for (const QString& sql : c.requetes) {
        auto q = db::OpenStatement(*x.ancienne, sql, v);
        bool lignes = false;
        for (q->First(); !q->Eof(); q->Next()) {
            lignes = true;
            // Without a list, one row is enough to answer the question, so reading stops there.
            if (!c.liste) break;
            QString entree = Droite(q->Fields(0).AsString());
            // Cash-office queries must return the establishment first and the officer second. The
            // two are joined here into the pair that libellerRegies takes apart again.
            if (c.section == S::Regies) entree += QLatin1Char('=') + Droite(q->Fields(1).AsString());
            // RG11e skips the duplicate test because the same account number can occur in several
            // establishments. If 1571 is unbalanced in A1 and in B2, both rows are needed. The two
            // lists grow together, and entry i of one belongs with entry i of the other.
            if (c.code == QLatin1String("RG11e")) {
                r.liste << entree;
                r.etablissements << Droite(q->Fields(1).AsString());
            } else if (!vus.contains(entree)) {
                // The first occurrence is kept, so the entries stay in the order the query
                // returned them.
                vus.insert(entree);
                r.liste << entree;
            }
        }
        if (lignes) {
            r.trouve = true;
            break;
        }
    }
    // Reached whether or not something was found; with an empty list the labelling leaves it
    // empty.
    apresRequetes(c, x, r);
}

// ---- the sets still lying in the previous year's transfer folders ----

// The folder under `racine` named by `parts`, each found whatever its letter case; empty when missing.
QString dossierSansCasse(const QString& racine, const QStringList& parts) {
    // An empty root has to be caught here, since QDir takes an empty path for the current
    // directory and the search would start there.
    if (racine.isEmpty()) return QString();
    QString courant = racine;
    for (const QString& p : parts) {
        const QDir d(courant);
        if (!d.exists()) return QString();
        QString trouve;
        // The exact name is tried first. That avoids listing the folder, and it decides which one
        // is taken when a case-sensitive file system holds both "ECRIT" and "ecrit". The isDir
        // test keeps a plain file of that name from passing for the folder.
        if (d.exists(p) && QFileInfo(d.filePath(p)).isDir()) {
            trouve = p;
        } else {
            // Falls back to the first subfolder whose name differs only by letter case.
            for (const QString& e : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    trouve = e;
                    break;
                }
        }
        // One missing step ends the search, so a caller gets the complete path or an empty string,
        // not a path to part of the way.
        if (trouve.isEmpty()) return QString();
        courant = d.filePath(trouve);
    }
    // Made of the names as they are on disk: asked for TRANSF, A1, ECRIT, it may return a path
    // ending in transf/A1/Ecrit.
    return courant;
}

// What jeuxNonRecus needs to know about one kind of set. The table fills it by position, so
// reordering the fields would silently exchange values of the same type. ECRIT and REJET use the
// budget root and an exact number; RECEXT and MEMOIRE use the other root and compare with the
// highest number recorded.
struct JeuTransfert {
    QString genre;      // the kind, also the folder's name
    bool racineBudget;  // the budget program's root, else the general accounting's
    QString fichier;    // the file holding the set's number
    QString colonne;    // its column, first record
    QString origine;    // RECEPTIONS.ORIGINE
    bool numeroExact;   // received when that very number is recorded; else when a number as high is
    // Written into the WHERE clause as it stands, on the alias E.
    QString portee;     // the establishments looked at
};

// The number of the set unzipped in the work folder; false when its file holds no record.
bool numeroDuJeu(const QString& dossierTravail, const JeuTransfert& j, std::int64_t& numero) {
    // A missing file or column throws ETransfertInvalide, which jeuxNonRecus turns into a notice
    // and a held establishment. Returning false has the opposite effect: a set without a live
    // record holds nothing back. numero is written only when the result is true.
    const QString chemin = dbf::FindFileNoCase(dossierTravail, j.fichier);
    if (chemin.isEmpty()) throw ETransfertInvalide(QStringLiteral("Transfert incomplet."));
    const auto table = dbf::DbfTable::Open(chemin);
    const int champ = table->FieldIndex(j.colonne);
    if (champ < 0)
        throw ETransfertInvalide(QStringLiteral("Le fichier %1 n'a pas de colonne %2.").arg(j.fichier, j.colonne));
    // A DBF file keeps deleted records, marked as such, until it is packed, so they are stepped
    // over. The first live record gives the number and those after it are not read.
    for (int i = 0; i < table->RecordCount(); ++i) {
        if (table->IsDeleted(i)) continue;
        numero = table->AsInteger(i, champ);
        return true;
    }
    return false;
}

bool jeuRecu(db::Connection& c, const JeuTransfert& j, const QString& etab, std::int64_t numero) {
    // Sets compared exactly may be received in any order: with 11 and 13 recorded, set 12 still
    // counts as missing.
    if (j.numeroExact)
        return db::Exists(c,
                          QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o AND NUMERO = :n"),
                          {{QStringLiteral("e"), etab},
                           {QStringLiteral("o"), j.origine},
                           {QStringLiteral("n"), static_cast<long long>(numero)}});
    // Here the highest number recorded answers for the lower ones: with 13 recorded, set 12 passes
    // and set 14 does not. With no reception yet the maximum is taken as 0, so a set numbered 1 or
    // more is reported as not received.
    return db::ScalarInteger(c,
                             QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM RECEPTIONS "
                                            "WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o"),
                             {{QStringLiteral("e"), etab}, {QStringLiteral("o"), j.origine}}) >= numero;
}

// Every zip of the kind for the previous year in each establishment's folder is read: one not
// received, or one that cannot be read as a set of its kind, holds the establishment back.
ControleSpecial jeuxNonRecus(JeuTransfert j) {
    // The description is captured by copy because the routine is kept in the table and runs long
    // after jeuxNonRecus has returned.
    return [j](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
        const GenreTransfert& genre = GenreTransfertParNom(j.genre);
        auto etabs = db::OpenStatement(
            *x.ancienne,
            QStringLiteral("SELECT E.ETABLISSEMENT_ID FROM ETABLISSEMENTS E WHERE %1 ORDER BY E.ETABLISSEMENT_ID").arg(j.portee));
        // The codes are read to the end and the statement is released before the loop, which runs
        // other queries on the same connection for each establishment.
        QStringList codes;
        for (etabs->First(); !etabs->Eof(); etabs->Next()) codes << Droite(etabs->Fields(0).AsString());
        etabs.reset();
        for (const QString& etab : codes) {
            // The folder is root, TRANSF, establishment, kind, under the root chosen by
            // racineBudget. It comes back empty when a step of that path does not exist.
            const QString dossier =
                dossierSansCasse(j.racineBudget ? x.racinePilvo : x.racineLedrin, {QStringLiteral("TRANSF"), etab, j.genre});
            // Starts afresh for each establishment, so one that is held back has no effect on the
            // next.
            bool retenu = false;
            for (const QString& zip :
                 TdmTransferts::ZipsDuGenre(dossier, j.genre, PartieEtablissementTransfert(etab), x.exerciceAnterieur)) {
                try {
                    // Unzips into the one work folder that the sets share, so a single set may lie
                    // there at a time. Being inside the try, a failure to unzip reported as
                    // ETransfertInvalide is handled like an unreadable set.
                    TdmTransferts::DezipTransfert(x.dossierTravail, QDir(dossier).filePath(zip), genre.fichiers);
                    std::int64_t numero = 0;
                    // The order of the two tests matters: numero has a meaning only once
                    // numeroDuJeu has returned true. An empty set stops at the first test and is
                    // not looked up in RECEPTIONS.
                    retenu = numeroDuJeu(x.dossierTravail, j, numero) && !jeuRecu(*x.ancienne, j, etab, numero);
                } catch (const ETransfertInvalide& e) {
                    // An unreadable set cannot be shown to have been received, so it holds the
                    // establishment back like a missing one. The notice keeps the reason, which
                    // the list of codes has no room for.
                    r.avis << AvisJeuIllisible(etab, e.Message());
                    retenu = true;
                } catch (const dbf::DbfError& e) {
                    // Errors raised while reading the DBF file get the same treatment, with their
                    // text converted from UTF-8.
                    r.avis << AvisJeuIllisible(etab, QString::fromUtf8(e.what()));
                    retenu = true;
                } catch (...) {
                    // Other failures, for instance one from the database, are not a verdict on the
                    // set. The work folder is cleared and the error goes on to the caller, which
                    // leaves no result stored for this run.
                    TdmTransferts::SupprimeFichiers(x.dossierTravail, genre.fichiers);
                    throw;
                }
                // Clears the folder before the next zip. Otherwise a set lacking its number file
                // could be read with the file left by the set before it.
                TdmTransferts::SupprimeFichiers(x.dossierTravail, genre.fichiers);
                // One set is enough to hold the establishment back, so its remaining zips are not
                // opened and at most one notice per establishment is added.
                if (retenu) break;
            }
            if (retenu) r.liste << etab;
        }
        // No query ran through executerAvec, so the found flag has to be derived here from the
        // list.
        r.trouve = !r.liste.isEmpty();
        // Needed for the budget check on rejections, whose codes become lines with the
        // establishment's name. For the general-accounting checks that use this routine it changes
        // nothing.
        apresRequetes(c, x, r);
    };
}

// ---- the wizard's cash-office grids ----

QString remplacer(QString s, const QString& marque, const QString& valeur) {
    // The marks are matched without regard to case because the texts spell them both ways,
    // <Regisseur> in RG19a and <REGISSEUR> in RG19b. The string is taken by value, so the caller's
    // text is left untouched.
    return s.replace(marque, valeur, Qt::CaseInsensitive);
}


// Tests the first letter alone, in either case. "Oui" and "o" count as done; "Non" and an empty
// state do not.
bool fait(const THabilVavuv& h) { return h.Etat.startsWith(QLatin1Char('O'), Qt::CaseInsensitive); }

// A closing not done gives its line, the grid row's officer, establishment and operation put in.
ControleSpecial grille(std::vector<THabilVavuv> ContexteControles::*liste) {
    // The pointer to member selects which of the context's lists is read, so one routine serves
    // habilA, habilB and habilC. The rows are read when the check runs, not when the table is
    // built, and so reflect the grids at that moment.
    return [liste](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
        for (const THabilVavuv& h : x.*liste) {
            if (fait(h)) continue;
            // These rows have no SQL behind them: the check counts as found as soon as one closing
            // is not done.
            r.trouve = true;
            QString l = remplacer(c.texte, QStringLiteral("<Regisseur>"), Droite(h.Regisseur));
            l = remplacer(l, QStringLiteral("<Etablissement>"), Droite(h.Etablissement));
            // Only RG19c has the <Operation> mark; on the other two texts this step has no effect.
            // The comparison is exact: "Non" gives "transférer", while another state that is not
            // done, an empty one included, gives "réceptionner".
            l = remplacer(l, QStringLiteral("<Operation>"),
                          h.Etat == QLatin1String("Non") ? QStringLiteral("transférer") : QStringLiteral("réceptionner"));
            r.liste << l;
        }
    };
}

// ---- labels of RG23 and RG24 ----

ControleSpecial libelles(std::function<std::optional<QString>(const QString&)> libelle) {
    // Runs the row's queries first, then replaces the codes they returned with wording. An entry
    // for which libelle returns nothing is dropped from the list, but r.trouve keeps the value set
    // by the queries, so losing a label does not lift the check.
    return [libelle](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
        ExecuterRequetes(c, x, r);
        QStringList lignes;
        for (const QString& e : r.liste)
            if (const auto l = libelle(e)) lignes << *l;
        r.liste = lignes;
    };
}

std::optional<QString> libelleOrigine(const QString& origine) {
    static const QStringList l = {QStringLiteral("élèves"), QStringLiteral("recettes"), QStringLiteral("reversements"),
                                  QStringLiteral("recettes externes"), QStringLiteral("mémoires")};
    // Origins run from 1 to 5 and the list starts at 0, so "2" gives l.at(1), "recettes". Text
    // that is not a number or lies outside the range gives an empty string, which is still a value
    // of the optional: libelles keeps that entry.
    bool ok = false;
    const int n = origine.toInt(&ok);
    return ok && n >= 1 && n <= 5 ? l.at(n - 1) : QString();
}

std::optional<QString> libelleBordereau(const QString& type) {
    // Padding and letter case are ignored, so " banc " is read as BANC. A type not named below
    // gives nullopt, and libelles leaves that entry out.
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("BANC")) return QStringLiteral("Chèques bancaires");
    if (t == QLatin1String("FARPI")) return QStringLiteral("Chèques bancaires FARPI");
    if (t == QLatin1String("CCP")) return QStringLiteral("Chèques postaux");
    if (t == QLatin1String("CARTE")) return QStringLiteral("Cartes bancaires");
    return std::nullopt;
}

// Builds the rows in the order in which they are run and shown, so moving a row within its section
// changes both. Codes have to be unique, since results are stored by code and ControleParCode
// stops at the first match. Some codes also steer the run or the wording: executerAvec tests for
// RG11e, and LignesControle for RG11e and those starting with RG19, so renaming one means changing
// these tests too.
std::vector<ControleBasculement> construireTable() {
    const QString g = kGene, bg = kBudGene, b = kBud;
    // The three helpers fix the section and fill the row by position. A general-accounting row has
    // no list unless it asks for one. When it does, its text needs a %1 for the entry, because
    // LignesControle prints the text once per entry.
    auto ledrin = [](const QString& code, bool bloquant, const QString& titre, const QString& texte, QStringList requetes,
                     bool liste = false, ControleSpecial special = {}) {
        return ControleBasculement{code, S::ComptaGenerale, bloquant, titre, texte, std::move(requetes), liste, std::move(special)};
    };
    // Budget rows are always listed, so the first column of their queries has to be the
    // establishment code that libellerEtablissements looks up. A special routine comes straight
    // after the queries here, with no list argument between them.
    auto pilvo = [](const QString& code, bool bloquant, const QString& titre, const QString& texte, QStringList requetes,
                    ControleSpecial special = {}) {
        return ControleBasculement{code, S::ComptaBudgetaire, bloquant, titre, texte, std::move(requetes), true, std::move(special)};
    };
    // Cash-office rows are always listed and have no special routine; their queries return the
    // establishment code, then the officer.
    auto regie = [](const QString& code, bool bloquant, const QString& titre, const QString& texte, QStringList requetes) {
        return ControleBasculement{code, S::Regies, bloquant, titre, texte, std::move(requetes), true, {}};
    };
    const QString titreEcritures = QStringLiteral("Ecritures en provenance de Comptabilité Budgétaire");
    const QString titreHabil = QStringLiteral("Habilitations de régies");
    const QString titreComptesRegie = QStringLiteral("Contrôles des comptes de la régie");
    const QString titreTP = QStringLiteral("Encaissements de télépaiements");
    // Shared by the general-accounting check RG11a and the budget check EcrituresNonTransferees.
    // The %1 receives the scope, which is narrower in the first: there the establishment must keep
    // both accountings.
    const QString bordereauxNonTransferes = QStringLiteral(
        "SELECT DISTINCT E.ETABLISSEMENT_ID FROM BORDEREAUX B JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID "
        "WHERE %1 AND B.TRANSFERT_ECRITURE_ID IS NULL AND B.ORIGINE IN ('MD', 'RV', 'RC', 'AR') ORDER BY E.ETABLISSEMENT_ID");
    // Second query of the same two checks, so it is run only when the remittance query found no
    // row.
    const QString certificatsNonTransferes = QStringLiteral(
        "SELECT DISTINCT E.ETABLISSEMENT_ID FROM CERTIFICATS_REIMPUTATION C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
        "C.ETABLISSEMENT_ID WHERE %1 AND C.TRANSFERT_ECRITURE_ID IS NULL ORDER BY E.ETABLISSEMENT_ID");
    // The condition is put in parentheses because some callers pass an OR. With "X.BORDEREAU_ID IS
    // NULL OR X.DATE_VALIDATION IS NULL", AND would otherwise bind to the first half alone and the
    // second half would let in establishments outside the scope. The table is aliased X, the name
    // the conditions have to use.
    auto parEtab = [](const QString& table, const QString& portee, const QString& condition) {
        return QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM %1 X JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                              "X.ETABLISSEMENT_ID WHERE %2 AND (%3) ORDER BY E.ETABLISSEMENT_ID")
            .arg(table, portee, condition);
    };
    // For tables tied to the establishment by ETAB_ID instead of ETABLISSEMENT_ID. It returns a
    // bare 1 and stops at one row, so it suits checks without a list and cannot supply a code to
    // label. The scope is fixed to general accounting, captured by copy.
    auto surEtabId = [g](const QString& table, const QString& condition) {
        return QStringLiteral("SELECT 1 FROM %1 X JOIN ETABLISSEMENTS E ON E.ETAB_ID = X.ETAB_ID WHERE %2 AND (%3) LIMIT 1")
            .arg(table, g, condition);
    };

    std::vector<ControleBasculement> t = {
        // ---- general accounting, blocking ----
        ledrin(QStringLiteral("RG11a"), true, titreEcritures,
               QStringLiteral("Vous devez transférer les écritures automatiques en Comptabilité Générale, les réceptionner et "
                              "les traiter, pour l'établissement %1."),
               {bordereauxNonTransferes.arg(bg), certificatsNonTransferes.arg(bg)}, true),
        ledrin(QStringLiteral("RG11b"), true, titreEcritures,
               QStringLiteral("Vous devez réceptionner les écritures automatiques en provenance de la Comptabilité Budgétaire "
                              "et les traiter, pour l'établissement %1."),
               {}, true,
               jeuxNonRecus({QStringLiteral("ECRIT"), true, QStringLiteral("NUMERO.DBF"), QStringLiteral("ZETSTRANS"),
                             QStringLiteral("OB"), true, bg})),
        ledrin(QStringLiteral("RG11d"), true, titreEcritures,
               QStringLiteral("Vous devez transférer les rejets en Comptabilité Budgétaire, pour l'établissement %1."),
               {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON "
                               "E.ETABLISSEMENT_ID = O.ETSNUM WHERE %1 AND O.TRANSFERT_CG_ID IS NULL AND O.REJET IS NOT NULL "
                               "AND O.REJET <> '' AND COALESCE(O.ETAT_ECRITURE, '') <> 'OK' ORDER BY E.ETABLISSEMENT_ID")
                    .arg(g)},
               true),
        ledrin(QStringLiteral("RG11e"), true, QStringLiteral("Solde du compte 157"),
               QStringLiteral("Vous devez solder le compte %1, pour l'établissement %2."),
               {QStringLiteral("SELECT C.NUMERO, C.ETABLISSEMENT_ID FROM COMPTES_CG C JOIN ETABLISSEMENTS E ON "
                               "E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = "
                               "C.COMPTE_CG_ID WHERE %1 AND LEFT(C.NUMERO, 3) = '157' GROUP BY C.COMPTE_CG_ID, C.NUMERO, "
                               "C.ETABLISSEMENT_ID HAVING ROUND(SUM(COALESCE(L.DEBIT, 0)), 4) <> "
                               "ROUND(SUM(COALESCE(L.CREDIT, 0)), 4) ORDER BY C.ETABLISSEMENT_ID, C.NUMERO")
                    .arg(g)},
               true),
        ledrin(QStringLiteral("RG12"), true,
               QStringLiteral("Validation des écritures en provenance de la Comptabilité Budgétaire"),
               QStringLiteral("Vous devez valider la réception des écritures automatiques de l'établissement %1."),
               {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON "
                               "E.ETABLISSEMENT_ID = O.ETSNUM WHERE %1 AND O.DATE_VALIDATION IS NULL ORDER BY "
                               "E.ETABLISSEMENT_ID")
                    .arg(g)},
               true),
        ledrin(QStringLiteral("RG13"), true, QStringLiteral("Réception des paiements internes"),
               QStringLiteral("Vous devez réceptionner les paiements internes."),
               {QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = O.ETSNUM "
                               "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = O.COMPTE_PAIEMENT_ID WHERE %1 AND O.DATE_VALIDATION IS "
                               "NOT NULL AND O.ETAT_ECRITURE = 'OK' AND O.PAIEMENT_ID IS NULL AND (O.ECRCOD = 'MD' OR "
                               "(O.ECRCOD = 'RG' AND O.RECONSTITUTION_AVANCE = 'O')) AND COALESCE(C.CLASSE, '') <> '4' AND "
                               "(%2 OR EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                               "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'VIRCO')) LIMIT 1")
                    .arg(g, fonction(QStringLiteral("C.COMPTE_CG_ID"), QStringLiteral("'PMTD', 'VIRFD', 'PMLPO'")))}),
        ledrin(QStringLiteral("RG16"), true, QStringLiteral("Validation des paiements"),
               QStringLiteral("Vous devez valider les paiements."),
               {QStringLiteral("SELECT 1 FROM PAIEMENTS_EXTERNES WHERE DIFFERER = 'N' AND DATE_VALIDATION IS NULL LIMIT 1"),
                QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS WHERE DIFFERER = 'N' AND DATE_VALIDATION IS NULL LIMIT 1")}),
        ledrin(QStringLiteral("RG17"), true, QStringLiteral("Règlements des paiements"),
               QStringLiteral("Vous devez effectuer le règlement des paiements."),
               {QStringLiteral("SELECT 1 FROM PAIEMENTS_EXTERNES WHERE DIFFERER = 'N' AND REGLEMENT_ID IS NULL AND ANNULE = 'N' "
                               "AND COALESCE(TYPE_DESTINATAIRE_ID, '') <> 'O' LIMIT 1"),
                QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS L WHERE L.DIFFERER = 'N' AND L.REGLEMENT_ID IS NULL AND "
                               "L.REGLEMENT = 'O' AND COALESCE(L.TYPE_DESTINATAIRE_ID, '') <> 'O' AND %1 LIMIT 1")
                    .arg(fonction(QStringLiteral("L.COMPTE_CG_ID"), QStringLiteral("'PMTD'"))),
                QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS M WHERE M.DIFFERER = 'N' AND M.REGLEMENT_ID IS NULL AND "
                               "M.DATE_VALIDATION IS NOT NULL AND COALESCE(M.TYPE_DESTINATAIRE_ID, '') <> 'O' AND %1 LIMIT 1")
                    .arg(fonction(QStringLiteral("M.COMPTE_PAIEMENT_ID"), QStringLiteral("'PMTD'")))},
               false,
               [](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
                   // Overseas bases settle their payments elsewhere.
                   if (x.codeMetropole.toUpper() != QLatin1Char('E')) ExecuterRequetes(c, x, r);
               }),
        ledrin(QStringLiteral("RG18"), true, QStringLiteral("Ordres de paiements"),
               QStringLiteral("Vous devez éditer les ordres de paiements."),
               {QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS M WHERE M.ORDRE_PAIEMENT_ID IS NULL AND M.DIFFERER = 'N' AND "
                               "M.DATE_VALIDATION IS NOT NULL AND %1 LIMIT 1")
                    .arg(fonction(QStringLiteral("M.COMPTE_LIAISON_ID"), QStringLiteral("'PMLON', 'PMLOS'")))}),
        ledrin(QStringLiteral("RG19a"), true, titreHabil,
               QStringLiteral("Vous devez valider la clôture de la régie <Regisseur> de l'établissement <Etablissement>."), {},
               false, grille(&ContexteControles::habilA)),
        ledrin(QStringLiteral("RG19b"), true, titreHabil,
               QStringLiteral("Vous devez terminer la fin de période de la régie <REGISSEUR> de l'établissement "
                              "<ETABLISSEMENT>."),
               {}, false, grille(&ContexteControles::habilB)),
        ledrin(QStringLiteral("RG19c"), true, titreHabil,
               QStringLiteral("Vous devez <OPERATION> la clôture de la régie <Regisseur> de l'établissement <Etablissement>."),
               {}, false, grille(&ContexteControles::habilC)),
        ledrin(QStringLiteral("RG21"), true, QStringLiteral("Recettes externes"),
               QStringLiteral("Vous devez réceptionner les créances Recettes Externes de l'établissement %1."), {}, true,
               jeuxNonRecus({QStringLiteral("RECEXT"), false, QStringLiteral("TRRECEXT.DBF"), QStringLiteral("TRRECEXT"),
                             QStringLiteral("CR"), false, bg})),
        ledrin(QStringLiteral("RG22"), true, QStringLiteral("Recettes mémoires"),
               QStringLiteral("Vous devez réceptionner les créances Recettes Mémoires de l'établissement %1."), {}, true,
               jeuxNonRecus({QStringLiteral("MEMOIRE"), false, QStringLiteral("NORCMEMO.DBF"), QStringLiteral("ZETSTRANS"),
                             QStringLiteral("CM"), false, bg})),
        ledrin(QStringLiteral("RG23"), true, QStringLiteral("Créances en attente"),
               QStringLiteral("Des créances %1 sont en attente de validation."),
               {QStringLiteral("SELECT DISTINCT C.ORIGINE FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                               "C.ETABLISSEMENT_ID WHERE %1 AND C.EN_ATTENTE = 'O' ORDER BY C.ORIGINE")
                    .arg(g)},
               true, libelles(libelleOrigine)),
        // A receipt waiting for its remittance whose account has no remittance type still blocks.
        ledrin(QStringLiteral("RG24"), true, QStringLiteral("Bordereaux de chèques"),
               QStringLiteral("Le bordereau %1 doit être édité."),
               {QStringLiteral("SELECT DISTINCT COALESCE(B.TYPE_BORDEREAU, '') FROM ENCAISSEMENTS_COMPTABLES X JOIN "
                               "ETABLISSEMENTS E ON E.ETAB_ID = X.ETAB_ID LEFT JOIN BORDEREAUX_CHEQUES B ON B.COMPTE_CG_ID = "
                               "X.COMPTE_CG_ID WHERE %1 AND X.BORDEREAU = 'O' AND X.TYPE_BORDEREAU IS NULL AND EXISTS (SELECT 1 "
                               "FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_COMPTABLE_ID = X.ENCAISSEMENT_COMPTABLE_ID) "
                               "ORDER BY 1")
                    .arg(g)},
               true, libelles(libelleBordereau)),
        ledrin(QStringLiteral("RG26"), true, QStringLiteral("FQE"),
               QStringLiteral("Vous devez éditer les fiches quotidiennes d'encaissement."),
               {surEtabId(QStringLiteral("ENCAISSEMENTS_COMPTABLES"),
                          QStringLiteral("X.DATE_VALIDATION IS NULL AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE "
                                         "L.ENCAISSEMENT_COMPTABLE_ID = X.ENCAISSEMENT_COMPTABLE_ID)")),
                QStringLiteral("SELECT 1 FROM TROP_PERCUS X JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = X.ETABLISSEMENT_ID "
                               "WHERE %1 AND X.DATE_VALIDATION IS NULL AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE "
                               "L.TROP_PERCU_ID = X.TROP_PERCU_ID) LIMIT 1")
                    .arg(g)}),
        ledrin(QStringLiteral("RG27"), true, QStringLiteral("Fiches d'écritures"),
               QStringLiteral("Vous devez éditer les fiches d'écritures."),
               {surEtabId(QStringLiteral("ENCAISSEMENTS_VAVUV"),
                          QStringLiteral("X.DATE_VALIDATION IS NULL AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE "
                                         "L.ENCAISSEMENT_VAVUV_ID = X.ENCAISSEMENT_VAVUV_ID)"))}),
        ledrin(QStringLiteral("RG210"), true, QStringLiteral("Ordres de recouvrements"),
               QStringLiteral("Vous devez éditer et valider les ordres de recouvrement."),
               {parEtab(QStringLiteral("ORDRES_RECOUVREMENT"), g,
                        QStringLiteral("X.BORDEREAU_ID IS NULL OR X.DATE_VALIDATION IS NULL"))}),
        ledrin(QStringLiteral("RG30"), true, QStringLiteral("Prélèvement automatique"),
               QStringLiteral("Certaines échéances de prélèvement n'ont pas été traitées."),
               {QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS X JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                               "X.ETABLISSEMENT_ID WHERE %1 AND E.PRELEVEMENT = 'O' AND X.DATE_LANCEMENT IS NULL AND "
                               "X.DATE_REGLEMENT >= :debut AND X.DATE_REGLEMENT < :fin LIMIT 1")
                    .arg(g)},
               false,
               [](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
                   // Gives :debut and :fin their values, which ExecuterRequetes would leave
                   // unbound. The range takes in the first day and leaves out the last: for a
                   // previous year of 2021 it runs from 1 January 2021 up to, but not including, 1
                   // January 2022, so a time of day on 31 December still falls inside.
                   executerAvec(c, x, r,
                                {{QStringLiteral("debut"), QDate(x.exerciceAnterieur, 1, 1)},
                                 {QStringLiteral("fin"), QDate(x.exerciceAnterieur + 1, 1, 1)}});
               }),
        ledrin(QStringLiteral("RG31NonValides"), true, titreTP,
               QStringLiteral("Des encaissements de télépaiement n’ont pas été validés. Vous devez valider ces encaissements "
                              "avant de pouvoir continuer."),
               {surEtabId(QStringLiteral("ENCAISSEMENTS_TP"),
                          QStringLiteral("X.DATE_VALIDATION IS NULL AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE "
                                         "L.ENCAISSEMENT_TP_ID = X.ENCAISSEMENT_TP_ID)"))},
               false,
               [](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
                   // Until the wizard's opening has ended, nothing says the online receipts are done.
                   if (!x.assistantInitialise) r.trouve = true;
                   else ExecuterRequetes(c, x, r);
               }),
        ledrin(QStringLiteral("RG31NonEdites"), true, titreTP,
               QStringLiteral("Des encaissements de télépaiement n’ont pas été édités sur la fiche d'écritures. Vous devez "
                              "effectuer cette édition avant de pouvoir continuer."),
               {surEtabId(QStringLiteral("ENCAISSEMENTS_TP"),
                          QStringLiteral("EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_TP_ID = "
                                         "X.ENCAISSEMENT_TP_ID AND L.FICHE_ETAB_ID IS NULL)"))},
               false,
               [](const ControleBasculement& c, ContexteControles& x, ResultatControle& r) {
                   // Same rule as RG31NonValides: until assistantInitialise is set, the check
                   // counts as found without a query, so it blocks by default instead of passing
                   // unverified.
                   if (!x.assistantInitialise) r.trouve = true;
                   else ExecuterRequetes(c, x, r);
               }),
        // ---- general accounting, not blocking ----
        ledrin(QStringLiteral("RG14"), false, QStringLiteral("Paiements différés"),
               QStringLiteral("Des paiements différés sont en attente de traitement."),
               {QStringLiteral("SELECT 1 FROM PAIEMENTS P JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID "
                               "WHERE %1 AND (EXISTS (SELECT 1 FROM PAIEMENTS_MANUELS M WHERE M.PAIEMENT_ID = P.PAIEMENT_ID "
                               "AND M.DIFFERER = 'O') OR EXISTS (SELECT 1 FROM PAIEMENTS_EXTERNES X WHERE X.PAIEMENT_ID = "
                               "P.PAIEMENT_ID AND X.DIFFERER = 'O') OR EXISTS (SELECT 1 FROM LIGNES_PAIEMENTS L WHERE "
                               "L.PAIEMENT_ID = P.PAIEMENT_ID AND L.DIFFERER = 'O')) LIMIT 1")
                    .arg(g)}),
        ledrin(QStringLiteral("RG15"), false, QStringLiteral("Paiements manuels en attente"),
               QStringLiteral("Des paiements manuels sont en attente de traitement."),
               {QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS M JOIN PAIEMENTS P ON P.PAIEMENT_ID = M.PAIEMENT_ID JOIN "
                               "ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID WHERE %1 AND M.DIFFERER = 'N' AND "
                               "M.DATE_VALIDATION IS NULL LIMIT 1")
                    .arg(g)}),
        ledrin(QStringLiteral("RG19d"), false, QStringLiteral("Habilitations de régie - natures de recettes"),
               QStringLiteral("Le compte suivant va être supprimé des natures de recettes : "), {}, false,
               [](const ControleBasculement&, ContexteControles& x, ResultatControle& r) {
                   // The natures the user chose to remove; "(*)" marks a row the grid did not show.
                   for (const THabilVavuv& h : x.habilD) {
                       // The flag reads the other way round from the closing grids: there a row
                       // marked done is skipped, here it is the one reported.
                       if (!fait(h)) continue;
                       r.trouve = true;
                       // The four values go in with a single arg call, so a percent sign in one of
                       // them is not taken for a mark. The last mark touches the account number,
                       // and the star brings its own space: "A1 R2 C3 (*)" for a hidden row, "A1
                       // R2 C3" for a visible one.
                       r.liste << QStringLiteral("%1 %2 %3%4").arg(Droite(h.Etablissement), Droite(h.Regisseur),
                                                                   Droite(h.Compte),
                                                                   h.Visible ? QString() : QStringLiteral(" (*)"));
                   }
               }),
        ledrin(QStringLiteral("RG25"), false, QStringLiteral("Trop perçus non affectés"),
               QStringLiteral("Des trop perçus sont en attente."),
               {QStringLiteral("SELECT 1 FROM TROP_PERCUS X JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = X.ETABLISSEMENT_ID "
                               "WHERE %1 AND NOT EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.TROP_PERCU_ID = "
                               "X.TROP_PERCU_ID) LIMIT 1")
                    .arg(g)}),
        ledrin(QStringLiteral("RG28"), false, QStringLiteral("Etats annexes non édités"),
               QStringLiteral("Des états annexes d'encaissement n'ont pas été édités."),
               {QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES X ON "
                               "X.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID JOIN ETABLISSEMENTS E ON E.ETAB_ID = "
                               "X.ETAB_ID WHERE %1 AND COALESCE(L.EDITION_ETAT_ANNEXE, '') <> 'O' AND L.TROP_PERCU_ID IS NULL "
                               "LIMIT 1")
                    .arg(g)}),
        ledrin(QStringLiteral("RG29"), false, QStringLiteral("Recettes externes non transférées vers Tessaly"),
               QStringLiteral("Des encaissements pour recettes externes n'ont pas été transférés vers Tessaly."),
               {QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES X ON "
                               "X.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID JOIN ETABLISSEMENTS E ON E.ETAB_ID = "
                               "X.ETAB_ID WHERE %1 AND L.RECETTE_EXTERNE = 'O' AND L.TRANSFERT_CG_ID IS NULL LIMIT 1")
                    .arg(g)}),

        // ---- budget accounting, blocking ----
        pilvo(QStringLiteral("BordereauxMandatsNonEdites"), true,
              QStringLiteral("Mandats en attente d'édition des documents de mandatement"),
              QStringLiteral("Vous devez éditer les documents du mandatement"),
              {parEtab(QStringLiteral("BORDEREAUX"), b, QStringLiteral("X.ORIGINE = 'MD' AND X.DATE_EDITION IS NULL"))}),
        pilvo(QStringLiteral("EcrituresNonTransferees"), true,
              QStringLiteral("Ecritures en attente de transfert vers la Comptabilité Générale"),
              QStringLiteral("Vous devez transférer les écritures automatiques en Comptabilité Générale, les réceptionner et "
                             "les traiter"),
              {bordereauxNonTransferes.arg(b), certificatsNonTransferes.arg(b)}),
        pilvo(QStringLiteral("RejetsNonReceptionnes"), true,
              QStringLiteral("Rejets de Comptabilité Générale en attente de réception."),
              QStringLiteral("Vous devez réceptionner les rejets en provenance de la Comptabilité Générale et les traiter"), {},
              jeuxNonRecus({QStringLiteral("REJET"), true, QStringLiteral("NUMERO.DBF"), QStringLiteral("ZETSTRANS"),
                            QStringLiteral("RJ"), true, b})),
        pilvo(QStringLiteral("MemoiresNonTraites"), true, QStringLiteral("Mémoires et rectificatifs mémoire."),
              QStringLiteral("Vous devez terminer le traitement des mémoires et rectificatifs mémoires jusqu'à l'édition des "
                             "ordres de recettes et des ordres de réduction de recettes"),
              {parEtab(QStringLiteral("MEMOIRES"), b,
                       QStringLiteral("COALESCE(UPPER(X.EDITION), '') <> 'O' OR X.TRANSFERT_ECRITURE_ID IS NULL")),
               parEtab(QStringLiteral("RECTIFS_MEMOIRE"), b,
                       QStringLiteral("COALESCE(UPPER(X.EDITION), '') <> 'O' OR (X.TRANSFERT_ECRITURE_ID IS NULL AND "
                                      "COALESCE(X.MONTANT, 0) <> 0)"))}),
        pilvo(QStringLiteral("RecettesExternesNonTraitees"), true, QStringLiteral("Recettes externes."),
              QStringLiteral("Vous devez terminer le traitement des recettes externes"),
              {parEtab(QStringLiteral("FACTURES_EXT"), b,
                       QStringLiteral("X.ORDRE_RECETTES_ID IS NULL OR X.TRANSFERT_ECRITURE_ID IS NULL")),
               QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM AVOIRS_EXT A JOIN RECETTES_IMPUTATIONS I ON "
                              "I.RECETTE_IMPUTATION_ID = A.RECETTE_IMPUTATION_ID JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = "
                              "I.FACTURE_EXT_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID WHERE %1 AND "
                              "(A.ORDRE_ANNUL_RECETTE_ID IS NULL OR A.TRANSFERT_ECRITURE_ID IS NULL) AND COALESCE(A.MONTANT, 0) "
                              "<> 0 ORDER BY E.ETABLISSEMENT_ID")
                   .arg(b)}),
        pilvo(QStringLiteral("LiquidationsExtourneNonMandatees"), true,
              QStringLiteral("Liquidations sur extourne en attente de mandatement"),
              QStringLiteral("Vous devez effectuer le mandatement"),
              {parEtab(QStringLiteral("LIQUIDATIONS"), b, QStringLiteral("X.MANDAT_ID IS NULL AND X.ORIGINE = 'X'"))}),
        // ---- budget accounting, not blocking ----
        pilvo(QStringLiteral("LiquidationsNonMandatees"), false, QStringLiteral("Liquidations en attente de mandatement"),
              QStringLiteral("Des liquidations sont en attente de mandatement, après le basculement elles seront traitées en "
                             "tant que 'Charges A Payer' durant la période d'inventaire"),
              {parEtab(QStringLiteral("LIQUIDATIONS"), b,
                       QStringLiteral("X.MANDAT_ID IS NULL AND COALESCE(X.ORIGINE, '') <> 'X'"))}),
        pilvo(QStringLiteral("RecettesSansOrdre"), false,
              QStringLiteral("Recettes en attente d'édition d'ordres de recettes"),
              QStringLiteral("Des recettes sont en attente d'édition des ordres de recette, après le basculement elles seront "
                             "traitées en tant que 'Produits A Recevoir' durant la période d'inventaire"),
              {parEtab(QStringLiteral("RECETTES_SAISIES"), b, QStringLiteral("X.ORDRE_RECETTES_ID IS NULL"))}),
        pilvo(QStringLiteral("MandatsExtourneNonRealises"), false,
              QStringLiteral("Mandats d'extourne ayant un reste à extourner"),
              QStringLiteral("Des mandats d'extourne n'ont pas été entièrement liquidés"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM MANDATS_EXTOURNES X JOIN RECEPTIONS R ON "
                              "R.RECEPTION_ID = X.RECEPTION_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                              "R.ETABLISSEMENT_ID WHERE %1 AND X.MONTANT <> X.MONTANT_REALISE ORDER BY E.ETABLISSEMENT_ID")
                   .arg(b)}),
        pilvo(QStringLiteral("RecettesExtourneNonRealisees"), false,
              QStringLiteral("Ordres de recettes d'extourne ayant un reste à extourner"),
              QStringLiteral("Des ordres de recettes d'extourne n'ont pas été entièrement liquidés"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID FROM RECETTES_EXTOURNES X JOIN RECEPTIONS R ON "
                              "R.RECEPTION_ID = X.RECEPTION_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                              "R.ETABLISSEMENT_ID WHERE %1 AND X.MONTANT <> X.MONTANT_REALISE ORDER BY E.ETABLISSEMENT_ID")
                   .arg(b)}),
        // External revenues become receivables as they are sent: nothing is left to turn into one.
        pilvo(QStringLiteral("RecettesExternesNonTransformees"), false, QStringLiteral("Recettes externes."),
              QStringLiteral("Des recettes externes n'ont pas été transférées en créance"), {},
              [](const ControleBasculement&, ContexteControles&, ResultatControle&) {}),

        // ---- cash offices, blocking ----
        regie(QStringLiteral("FinPeriodeRegies"), true, QStringLiteral("Contrôles de fin de période"),
              QStringLiteral("La régie n'a pas terminé sa dernière période"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR FROM OPERATIONS_REGIES O JOIN REGIES R ON "
                              "R.VAVUV_ID = O.VAVUV_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID WHERE "
                              "COALESCE(E.VUREN, 'N') = 'N' AND (O.JOURNAL_GENERAL_VAVUV_ID IS NULL OR O.JOURNEE_ID IS NULL)"),
               QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR FROM RECETTES_REGIES X JOIN OPERATIONS_REGIES O "
                              "ON O.OPERATION_VAVUV_ID = X.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID "
                              "JOIN REGIES R ON R.VAVUV_ID = O.VAVUV_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                              "R.ETABLISSEMENT_ID WHERE COALESCE(E.VUREN, 'N') = 'N' AND J.PERIODE_RECETTE_ID IS NULL"),
               QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR FROM DEPENSES_REGIES X JOIN OPERATIONS_REGIES O "
                              "ON O.OPERATION_VAVUV_ID = X.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID "
                              "JOIN REGIES R ON R.VAVUV_ID = O.VAVUV_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                              "R.ETABLISSEMENT_ID WHERE COALESCE(E.VUREN, 'N') = 'N' AND J.PERIODE_AVANCE_ID IS NULL")}),
        regie(QStringLiteral("CaisseNonSoldee"), true, titreComptesRegie,
              QStringLiteral("Le compte de caisse doit être soldé"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR ") + kRegies +
               QStringLiteral("AND C.NUMERO = '531' AND COALESCE(C.CREDIT, 0) - COALESCE(C.DEBIT, 0) <> 0")}),
        regie(QStringLiteral("ChequesNonSoldes"), true, titreComptesRegie,
              QStringLiteral("Le compte chèques à l'encaissement doit être soldé"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR ") + kRegies +
               QStringLiteral("AND C.NUMERO = '5112' AND COALESCE(C.DEBIT, 0) - COALESCE(C.CREDIT, 0) <> 0")}),
        // ---- cash offices, not blocking ----
        regie(QStringLiteral("ComptesVavuvNonSoldes"), false, titreComptesRegie,
              QStringLiteral("Seuls les comptes de compte courant ou d'avances peuvent ne pas être soldés"),
              {QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, R.REGISSEUR ") + kRegies.left(kRegies.indexOf("WHERE")) +
               QStringLiteral("JOIN NOMENCLATURE_REGIES N ON N.NUMERO = C.NUMERO WHERE COALESCE(E.VUREN, 'N') = 'N' AND "
                              "C.NUMERO NOT IN ('531', '5112') AND CASE WHEN N.SENS = 'C' THEN COALESCE(C.CREDIT, 0) - "
                              "COALESCE(C.DEBIT, 0) ELSE COALESCE(C.DEBIT, 0) - COALESCE(C.CREDIT, 0) END <> 0")}),
    };
    return t;
}

}  // namespace

// The plain run, without bound values. Special routines that only add a condition or a rewording
// call it themselves; one that does not has to set r.trouve and r.liste on its own.
void ExecuterRequetes(const ControleBasculement& c, ContexteControles& x, ResultatControle& r) { executerAvec(c, x, r, {}); }

const std::vector<ControleBasculement>& TableControles() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. The rows use the string constants at the top of the file, so the first call must not
    // come from the initialisation of a static object elsewhere, which might run before those
    // strings exist.
    static const std::vector<ControleBasculement> t = construireTable();
    return t;
}

// Compares the code exactly, letter case included, and returns a reference into the static table.
const ControleBasculement& ControleParCode(const QString& code) {
    for (const ControleBasculement& c : TableControles())
        if (c.code == code) return c;
    // Codes are written in the program, not typed by a user, so an unknown one is a programming
    // error and is thrown instead of being reported as a check that found nothing.
    throw std::logic_error("unknown check " + code.toStdString());
}

QString AvisJeuIllisible(const QString& etablissement, const QString& raison) {
    // Both values go in at once. With two chained calls, a "%2" inside the establishment's text
    // would be filled with the reason.
    return QStringLiteral("Le transfert de l'établissement %1 n'a pas pu être lu : %2").arg(etablissement, raison);
}

// Puts a result into words. The branches go from particular codes to general cases and their order
// counts: RG11e is a listed general-accounting check too, and the branch for those would fill only
// the first of its two marks.
QStringList LignesControle(const ControleBasculement& c, const ResultatControle& r) {
    QStringList lignes;
    if (!r.trouve) return lignes;
    // For RG19a, RG19b and RG19c the list already holds complete sentences made by grille, so the
    // row's text, with its marks still in it, must not be printed.
    if (c.special && c.code.startsWith(QLatin1String("RG19")) && c.code != QLatin1String("RG19d")) {
        lignes = r.liste;
    } else if (c.code == QLatin1String("RG19d")) {
        // The row's own text is in the singular and serves for a single account; from two on, the
        // plural heading replaces it. The accounts follow on lines of their own.
        lignes << (r.liste.size() < 2 ? c.texte
                                      : QStringLiteral("Les comptes suivants vont être supprimés des natures de recettes : "));
        lignes << r.liste;
    } else if (c.code == QLatin1String("RG11e")) {
        // Pairs the two lists filled by executerAvec: account 1571 of A1 gives one sentence with
        // both values. value(i) yields an empty string should the second list be shorter, where
        // at(i) would be out of range.
        for (qsizetype i = 0; i < r.liste.size(); ++i) lignes << c.texte.arg(r.liste.at(i), r.etablissements.value(i));
    } else if (c.section == S::ComptaGenerale && c.liste) {
        // One full sentence per entry: RG12 found for two establishments gives two lines.
        for (const QString& e : r.liste) lignes << c.texte.arg(e);
    } else if (c.section != S::ComptaGenerale && !r.liste.isEmpty()) {
        // Budget and cash-office checks print one heading, then the labelled entries, with the
        // heading in the singular or plural according to their number.
        const bool un = r.liste.size() == 1;
        // The row texts of these sections end without a full stop because the heading goes on from
        // them. A blocking budget check continues the sentence, "Vous devez effectuer le
        // mandatement pour l'établissement suivant :", while the other two forms close it with a
        // full stop and begin a new one.
        QString tete;
        if (c.section == S::Regies)
            tete = un ? QStringLiteral(". La régie concernée est :") : QStringLiteral(". Les régies concernées sont :");
        else if (c.bloquant)
            tete = un ? QStringLiteral(" pour l'établissement suivant :") : QStringLiteral(" pour les établissements suivants :");
        else
            tete = un ? QStringLiteral(". L'établissement concerné est :") : QStringLiteral(". Les établissements concernés sont :");
        lignes << c.texte + tete;
        lignes << r.liste;
    } else {
        // General-accounting checks without a list end here, as would a check of the other
        // sections that is found with nothing listed.
        lignes << c.texte;
    }
    return lignes;
}

// Runs one check and keeps its result, replacing that of an earlier run. When a row has a special
// routine, its queries run only if that routine asks for them. The result is stored after the run,
// so an exception leaves the earlier one in place.
bool ResultatsControles::Executer(ContexteControles& x, const QString& code) {
    const ControleBasculement& c = ControleParCode(code);
    ResultatControle r;
    if (c.special)
        c.special(c, x, r);
    else
        ExecuterRequetes(c, x, r);
    parCode_[c.code] = r;
    return r.trouve;
}

bool ResultatsControles::Executer(ContexteControles& x, SectionControle section, bool bloquant) {
    bool trouve = false;
    // Executer stands to the left of the || on purpose: written the other way round, the first
    // check found would short-circuit the rest, and their results would be missing from the lines
    // shown later.
    for (const ControleBasculement& c : TableControles())
        if (c.section == section && c.bloquant == bloquant) trouve = Executer(x, c.code) || trouve;
    return trouve;
}

// A check that has not been run gives a shared empty result, the same answer as one that ran and
// found nothing. Callers that need to tell the two apart cannot do it from here.
const ResultatControle& ResultatsControles::Resultat(const QString& code) const {
    static const ResultatControle vide;
    const auto it = parCode_.find(code);
    return it == parCode_.end() ? vide : it->second;
}

// Looks at stored results only and stops at the first one found. Before Executer has been called
// for the section, it returns false.
bool ResultatsControles::TrouveDans(SectionControle section, bool bloquant) const {
    for (const ControleBasculement& c : TableControles())
        if (c.section == section && c.bloquant == bloquant && Trouve(c.code)) return true;
    return false;
}

QStringList ResultatsControles::LignesBloquantes() const {
    QStringList lignes;
    // The sections come out in this fixed order, whatever order they were run in, and within a
    // section the lines follow the table. Checks not run or not found add no line, so an empty
    // list can also mean that nothing has been run yet.
    for (const SectionControle section : {S::ComptaGenerale, S::ComptaBudgetaire, S::Regies})
        for (const ControleBasculement& c : TableControles())
            if (c.section == section && c.bloquant) lignes << LignesControle(c, Resultat(c.code));
    return lignes;
}

// Gathers the notices on unreadable sets in table order, from blocking and other checks alike.
// They are kept apart from the lines of the checks, which name the establishment but not the
// reason.
QStringList ResultatsControles::Avis() const {
    QStringList a;
    for (const ControleBasculement& c : TableControles()) a << Resultat(c.code).avis;
    return a;
}

}  // namespace qor::torvane::rollover
