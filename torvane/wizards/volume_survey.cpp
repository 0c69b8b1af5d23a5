/*
 * Counts last year's records in that year's database and writes the results as one-line text files
 * into a chosen folder. lanceEnquete sets the folder, opens the base, checks which year it holds
 * and starts a read-only snapshot. traiterEtablissements then walks three lists in turn, giving a
 * PILVO file to each budget establishment, a LEDRIN file to each general-accounting establishment
 * and a VAVUV file to each permanent cash office. ecrire saves a file and records its name in
 * ecrits_, which decides the final result. Failures during the counting pass up through
 * journalise, which logs and rethrows.
 */
#include "torvane/wizards/volume_survey.h"

#include <functional>

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane::wizards {

namespace {

const QString kTag = QStringLiteral("TdmAssistEnquete.lanceEnquete");

std::int64_t compte(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    return db::ScalarInteger(c, sql, v, 0);
}

Currency cumul(db::Connection& c, const QString& sql, const db::NamedValues& v) { return db::ScalarCurrency(c, sql, v); }

// Runs one step of the counting; a failure leaves its own line in the log before it goes on up.
template <class F>
auto journalise(TdmMain& dm, const QString& texte, const QString& tag, F&& etape) -> decltype(etape()) {
    // Nested calls each add a line: a count that fails while a PILVO file is being built is logged
    // for the count, then for the file, then for the establishments, and lanceEnquete adds its own
    // 'E' line before the exception leaves it.
    try {
        return etape();
    } catch (const std::exception& e) {
        dm.Log('I', QStringLiteral("Assistant Enquête : ") + texte, QString::fromUtf8(e.what()) + QLatin1Char(' ') + tag);
        throw;
    }
}

// The budget file's counts after the establishment's identity, in their order (field 11 apart).
const char* const kComptesPilvo[] = {
    "SELECT COUNT(*) FROM DBM WHERE ETABLISSEMENT_ID = :e AND TYPE = 'D' AND DATE_VALIDATION IS NOT NULL",
    "SELECT COUNT(*) FROM DBM WHERE ETABLISSEMENT_ID = :e AND TYPE = 'I' AND DATE_VALIDATION IS NOT NULL",
    "SELECT COUNT(*) FROM DBM WHERE ETABLISSEMENT_ID = :e AND TYPE = 'V' AND DATE_VALIDATION IS NOT NULL",
    "SELECT COUNT(*) FROM NOMENCLATURES_MARCHES N LEFT JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
    "WHERE N.ETABLISSEMENT_ID = :e",
    "SELECT COUNT(*) FROM NOMENCLATURES_MARCHES N JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID "
    "WHERE N.ETABLISSEMENT_ID = :e AND P.LIBELLE_ABREGE = 'MAPFO'",
    "SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = :e",
};

}  // namespace

// Each field is followed by a bar, the last one included, and the line ends with CR LF: the fields
// A and 3 give "A|3|" and the line end. The order of the list is the only thing that identifies a
// field, so adding or removing one shifts those after it.
QByteArray LigneEnquete(const QStringList& champs) {
    QString ligne;
    for (const QString& c : champs) ligne += c + QLatin1Char('|');
    return ligne.toUtf8() + "\r\n";
}

QString MontantEnquete(Currency montant, int decimales) { return montant.toString(decimales); }

// Looks for a temporary folder in the administration's INI file and falls back to the home folder
// when any step finds nothing or throws. The file is looked up under the current year but the
// section under the year before: for 2024, the value INI_ADMIN_2024 and the section ADMIN2023.
QString DossierEnqueteParDefaut() {
    const int annee = Specificites().annee;
    try {
        config::SettingsStore systeme(config::SettingsStore::SystemStorePath());
        if (systeme.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), false)) {
            const QString fichier = systeme.ReadString(QStringLiteral("INI_ADMIN_%1").arg(annee));
            if (!fichier.isEmpty() && QFile::exists(fichier)) {
                const config::IniFile ini(fichier);
                const QString section = QStringLiteral("ADMIN%1").arg(annee - 1);
                // SRV only has to exist for TMP to be used; its value is not read.
                if (ini.ValueExists(section, QStringLiteral("SRV"))) {
                    const QString tmp = ini.ReadString(section, QStringLiteral("TMP")).trimmed();
                    // cleanPath drops a trailing slash and doubled ones, so the final slash is
                    // added afterwards: a TMP of "/data/tmp/" gives "/data/tmp/ENQUETE/".
                    if (!tmp.isEmpty()) return QDir::cleanPath(tmp + QStringLiteral("/ENQUETE")) + QLatin1Char('/');
                }
            }
        }
    } catch (const std::exception&) {
        // Unreadable settings: the home folder below.
    }
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/ENQUETE")) + QLatin1Char('/');
}

// Removes earlier survey files so that an establishment no longer counted does not leave an old
// one behind. lanceEnquete does not call this itself. The result is true when nothing matches, and
// false at the first file that cannot be removed; those deleted before it stay deleted.
bool SupprimerFichiersEnquete(const QString& dossier) {
    const QDir d(dossier);
    for (const char* prefixe : {"PILVO", "LEDRIN", "VAVUV"}) {
        // QDir's name filters ignore case unless QDir::CaseSensitive is given, so "*.txt" also
        // finds the ".TXT" names that the survey writes. Any text file starting with one of the
        // prefixes matches, hidden ones included.
        const QStringList fichiers =
            d.entryList({QString::fromLatin1(prefixe) + QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& f : fichiers)
            if (!QFile::remove(d.filePath(f))) return false;
    }
    return true;
}

TdmAssistEnquete::TdmAssistEnquete(TdmMain& dm) : dm_(dm) {}

// Needs dossier_, which lanceEnquete sets. The name is recorded after the write, so a write that
// throws leaves it out of ecrits_.
void TdmAssistEnquete::ecrire(const QString& nom, const QStringList& champs) {
    file::WriteWholeFile(QDir(dossier_).filePath(nom), {LigneEnquete(champs)});
    ecrits_ << nom;
}

// Returns true when at least one file was written. False covers three cases: the base cannot be
// opened under that name, it holds another year, or there was nothing to count; only the first two
// show a message. Other failures are thrown, and files already written then stay in the folder.
bool TdmAssistEnquete::lanceEnquete(const QString& dossier) {
    dossier_ = dossier;
    // The module can be run again, so names from an earlier run must not make an empty one look
    // successful.
    ecrits_.clear();
    const int annee = Specificites().annee - 1;
    // Explicit connection settings in parametres_ take precedence; otherwise they are derived from
    // the live connection and the current year.
    const db::ConnectionParams p =
        parametres_ ? *parametres_ : ParametresExerciceAnterieur(dm_.MyConnection().Params(), Specificites().annee);
    db::Connection c;
    try {
        c.Open(p);
    } catch (const db::DbError& e) {
        // No such base, or none this account may open.
        if (e.code() == 1049 || e.code() == 1044) {
            MessageDlgQOR(QStringLiteral("La base de l'année %1 est inexistante. Ce traitement est impossible.").arg(annee), mtWarning,
                          mbOKOnly, 0);
            return false;
        }
        dm_.Log('E', QStringLiteral("Assistant Enquête : Erreur lors du traitement. ") + QString::fromUtf8(e.what()), kTag);
        throw;
    }
    // The base found under last year's name is counted only when it holds last year's books.
    const int contenue = static_cast<int>(db::ScalarInteger(c, QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES"), {}, 0));
    // With 2024 as the current year, annee is 2023, and a base whose CONSTANTES says 2022 is
    // refused before any file is written.
    if (contenue != annee) {
        const QString refus = QStringLiteral("La base %1 contient l'exercice %2 et non l'exercice %3. Ce traitement est impossible.")
                                  .arg(p.database)
                                  .arg(contenue)
                                  .arg(annee);
        dm_.Log('I', QStringLiteral("Assistant Enquête : ") + refus, kTag);
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        // Read before the counting starts, because each amount written to the files is formatted
        // with it; 2 is passed as the default.
        decimales_ = static_cast<int>(db::ScalarInteger(c, QStringLiteral("SELECT NB_DECIMALES FROM CONSTANTES"), {}, 2));
        // One consistent view of the previous year while it is counted.
        c.Execute(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
        const bool trouve = rechercheEtablissements(c);
        // Nothing was modified, so this only ends the snapshot, and it runs whether or not files
        // were written. An exception skips it, and the local connection then goes out of scope
        // with the transaction still open.
        c.Execute(QStringLiteral("COMMIT"));
        return trouve;
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Assistant Enquête  :Erreur lors du traitement de comptage : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistEnquete.lanceTraitementEnquete"));
        throw;
    }
}

bool TdmAssistEnquete::rechercheEtablissements(db::Connection& c) {
    const QString tagRecherche = QStringLiteral("TdmAssistEnquete.rechercheEtablissements");
    return journalise(dm_, QStringLiteral("Erreur lors du traitements des établissements."), tagRecherche,
                      [&] { return traiterEtablissements(c); });
}

bool TdmAssistEnquete::traiterEtablissements(db::Connection& c) {
    // The year of the books being counted, not the current one; the direct-debit count below
    // filters on it.
    const int annee = Specificites().annee - 1;
    const QString tagRecherche = QStringLiteral("TdmAssistEnquete.rechercheEtablissements");
    const QString requeteEchouee = QStringLiteral("Erreur lors du lancement d'une requête de comptage.");
    // This lambda and cumul below wrap the functions of the same names so that each failing query
    // is logged. The wizards:: qualifier is required: inside its own initializer, the plain name
    // would mean the lambda itself.
    const auto compte = [&](db::Connection& cx, const QString& sql, const db::NamedValues& v) {
        return journalise(dm_, requeteEchouee, QStringLiteral("TdmAssistEnquete.lanceRequeteCount"),
                          [&] { return wizards::compte(cx, sql, v); });
    };
    const auto cumul = [&](db::Connection& cx, const QString& sql, const db::NamedValues& v) {
        return journalise(dm_, requeteEchouee, QStringLiteral("TdmAssistEnquete.lanceRequeteCumul"),
                          [&] { return wizards::cumul(cx, sql, v); });
    };
    const auto liste = [&](const QString& sql) {
        return journalise(dm_, QStringLiteral("Erreur lors de la recherche des établissements."), tagRecherche,
                          [&] { return db::OpenStatement(c, sql); });
    };
    // One file built and saved; a failure names the file's kind in the log.
    const auto fichier = [&](const char* genre, const std::function<void()>& construire) {
        // The kind also completes the log tag: "Pilvo" gives TdmAssistEnquete.doFichierPilvo.
        journalise(dm_, QStringLiteral("Erreur lors du chargement du fichier %1.").arg(QString::fromLatin1(genre)),
                   QStringLiteral("TdmAssistEnquete.doFichier%1").arg(QString::fromLatin1(genre)), [&] {
                       // Runs before the lambda returns, so the builders can safely capture the
                       // current row and the loop's locals by reference. They must not be kept for
                       // later, since the row moves on with Next().
                       construire();
                       return 0;
                   });
    };
    const auto montant = [&](Currency m) { return MontantEnquete(m, decimales_); };
    // ---- budget ----
    bool premier = true;
    // The left join keeps establishments that are not annexes; for them COALESCE puts their own
    // identifier in the principal budget's place.
    auto budgets = liste(
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, COALESCE(B.BUDGET_PRINCIPAL, E.ETABLISSEMENT_ID), E.TYPE_STRUCTURE, "
                          "E.PATRONYME, E.ETAB_ID FROM ETABLISSEMENTS E LEFT JOIN BUDGETS_ANNEXES B ON B.BUDGET_ANNEXE = "
                          "E.ETABLISSEMENT_ID WHERE E.COMPTA_BUD = 'O' ORDER BY E.ETABLISSEMENT_ID"));
    for (budgets->First(); !budgets->Eof(); budgets->Next()) {
        fichier("Pilvo", [&] {
            const QString id = budgets->Fields(0).AsString();
            const db::NamedValues e{{QStringLiteral("e"), id}};
            // Some tables refer to the establishment by the numeric ETAB_ID and not by
            // ETABLISSEMENT_ID, so both keys are prepared; REIMPUTATIONS needs this one.
            const db::NamedValues etabId{{QStringLiteral("n"), static_cast<long long>(budgets->Fields(4).AsLargeInt())}};
            // Fields 1 to 4: the identifier, the principal budget, BA for structure type 3 or BP
            // for any other, and the name.
            QStringList f{id, budgets->Fields(1).AsString().trimmed(),
                          budgets->Fields(2).AsInteger() == 3 ? QStringLiteral("BA") : QStringLiteral("BP"),
                          budgets->Fields(3).AsString().trimmed()};
            // Fields 5 to 10, in the order of the array; reordering its queries would reorder the
            // file.
            for (const char* sql : kComptesPilvo) f << QString::number(compte(c, QString::fromLatin1(sql), e));
            // The suppliers working with nobody count once in the whole survey.
            f << QString::number(premier ? compte(c,
                                                  QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS F WHERE NOT EXISTS (SELECT 1 FROM "
                                                                 "FOURNISSEUR_TRAVAILLE_AVEC T WHERE T.FOURNISSEUR_ID = F.FOURNISSEUR_ID)"),
                                                  {})
                                         : 0);
            // Cleared after the first file even if the count was 0. The list is ordered by
            // identifier, so the lowest one carries the figure.
            premier = false;
            // Fields 12 to 26, appended strictly in order. The NB_PIECES totals go through montant
            // and so are formatted as amounts, unlike the plain counts. In the OPC count, EXISTS
            // makes a liquidation with three matching imputations count once, where a join would
            // count it three times. Queries adding two tables use :e twice, both times for the
            // same establishment.
            f << QString::number(compte(c,
                                        QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                                                       "WHERE S.ETABLISSEMENT_ID = :e"),
                                        e))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = :e"), e))
              << montant(cumul(c, QStringLiteral("SELECT COALESCE(SUM(NB_PIECES), 0) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = :e"), e))
              << QString::number(compte(
                     c,
                     QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS L WHERE L.ETABLISSEMENT_ID = :e AND EXISTS (SELECT 1 FROM "
                                    "LIQUIDATIONS_IMPUTATIONS LI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S "
                                    "ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES R ON R.SERVICE_REFERENCE_ID = "
                                    "S.SERVICE_REFERENCE_ID WHERE LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND R.CODE = 'OPC')"),
                     e))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM REVERSEMENTS WHERE ETABLISSEMENT_ID = :e"), e))
              << montant(cumul(c, QStringLiteral("SELECT COALESCE(SUM(NB_PIECES), 0) FROM REVERSEMENTS WHERE ETABLISSEMENT_ID = :e"), e))
              << QString::number(compte(c,
                                        QStringLiteral("SELECT (SELECT COUNT(*) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :e) + (SELECT "
                                                       "COUNT(*) FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :e)"),
                                        e))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e"), e))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = :e"), e))
              << montant(cumul(c, QStringLiteral("SELECT COALESCE(SUM(NB_PIECES), 0) FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e"), e))
              << QString::number(compte(
                     c,
                     QStringLiteral("SELECT (SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e) + (SELECT COUNT(*) "
                                    "FROM AVOIRS_EXT A JOIN RECETTES_IMPUTATIONS R ON R.RECETTE_IMPUTATION_ID = A.RECETTE_IMPUTATION_ID "
                                    "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = R.FACTURE_EXT_ID WHERE F.ETABLISSEMENT_ID = :e)"),
                     e))
              << montant(cumul(c,
                               QStringLiteral("SELECT COALESCE(SUM(NB_PIECES), 0) FROM ANNULS_RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e"),
                               e))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS WHERE ETAB_ID = :n AND BUDGETAIRE = 'O'"),
                                        etabId))
              << QString::number(compte(c, QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS WHERE ETAB_ID = :n AND BUDGETAIRE = 'N'"),
                                        etabId))
              << QString::number(compte(c,
                                        QStringLiteral("SELECT COUNT(*) FROM REJETS R JOIN BORDEREAUX B ON B.BORDEREAU_ID = R.BORDEREAU_ID "
                                                       "WHERE B.ETABLISSEMENT_ID = :e"),
                                        e));
            // The identifier keeps the names apart, so each establishment gets its own file within
            // the kind.
            ecrire(QStringLiteral("PILVO") + id + QStringLiteral(".TXT"), f);
        });
    }
    // ---- general accounting ----
    auto generales = liste(
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, COALESCE(S.SUPPORT_ID, E.ETABLISSEMENT_ID), E.TYPE_STRUCTURE, E.PATRONYME, "
                          "E.ETAB_ID, E.AGENCE_ID, E.PRELEVEMENT FROM ETABLISSEMENTS E LEFT JOIN SACD_SUPPORTS S ON S.SACD_ID = "
                          "E.ETABLISSEMENT_ID WHERE E.COMPTA_GENE = 'O' ORDER BY E.ETABLISSEMENT_ID"));
    // An independent second pass: an establishment with both COMPTA_BUD and COMPTA_GENE at 'O'
    // gets a PILVO file and a LEDRIN file. Here the second field is the support's identifier, or
    // its own when SACD_SUPPORTS has no row for it.
    for (generales->First(); !generales->Eof(); generales->Next()) {
        fichier("Ledrin", [&] {
            const QString id = generales->Fields(0).AsString();
            const db::NamedValues e{{QStringLiteral("e"), id}};
            // PAIEMENTS is counted without an establishment filter, so only an establishment that
            // is its own agency carries the figure; the others write 0 instead of repeating it.
            const bool agence = generales->Fields(5).AsString() == id;
            QStringList f{id, generales->Fields(1).AsString().trimmed(),
                          generales->Fields(2).AsInteger() == 3 ? QStringLiteral("BA") : QStringLiteral("BP"),
                          generales->Fields(3).AsString().trimmed()};
            // Fields 5 to 12. The first adds the highest entry number to the number of rows with a
            // nonzero draft number, since MySQL sums a comparison as 1 or 0: a highest number of
            // 120 and 5 such rows give 125. COALESCE turns the null MAX and SUM of an
            // establishment without entries into 0. Further on, DISTINCT counts a debtor with ten
            // direct debits in the year once.
            f << QString::number(compte(c,
                                        QStringLiteral("SELECT COALESCE(MAX(NUMERO_ECRITURE), 0) + COALESCE(SUM(COALESCE(NUMERO_BROUILLARD, 0) <> 0), 0) "
                                                       "FROM ECRITURES WHERE ETABLISSEMENT_ID = :e AND VALEURS = 'G'"),
                                        e))
              << QString::number(agence ? compte(c, QStringLiteral("SELECT COUNT(*) FROM PAIEMENTS"), {}) : 0)
              << QString::number(compte(
                     c,
                     QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES C ON "
                                    "C.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID WHERE C.ETAB_ID = :n AND "
                                    "L.ENCAISSEMENT_TP_ID IS NULL AND L.TROP_PERCU_ID IS NULL"),
                     {{QStringLiteral("n"), static_cast<long long>(generales->Fields(4).AsLargeInt())}}))
              << QString::number(generales->Fields(6).AsString().trimmed() == QLatin1String("O") ? 1 : 0)
              << QString::number(compte(
                     c,
                     QStringLiteral("SELECT COUNT(DISTINCT D.DEBITEUR_ID) FROM DEBITEURS D JOIN PRELEVEMENTS P ON P.DEBITEUR_ID = "
                                    "D.DEBITEUR_ID JOIN ECHEANCES_PRELEVEMENTS H ON H.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                                    "WHERE D.ETABLISSEMENT_ID = :e AND YEAR(H.DATE_REGLEMENT) = :annee"),
                     {{QStringLiteral("e"), id}, {QStringLiteral("annee"), annee}}))
              << QString::number(compte(c,
                                        QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = :e AND "
                                                       "DUREE = 365 AND TRANSFERE = 'O'"),
                                        e))
              << QString::number(compte(c,
                                        QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = :e AND "
                                                       "DUREE <> 365 AND TRANSFERE = 'O'"),
                                        e))
              << QString::number(compte(
                     c,
                     QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H JOIN HABILITATIONS_REGIES_RECETTES R ON "
                                    "R.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID JOIN MOYENS_REGLEMENT M ON "
                                    "M.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID JOIN COMPTES_CG G ON G.COMPTE_CG_ID = "
                                    "M.COMPTE_CG_ID WHERE H.ETABLISSEMENT_ID = :e AND H.DUREE = 365 AND G.ETABLISSEMENT_ID = :e AND "
                                    "G.NUMERO LIKE '5151%'"),
                     e));
            ecrire(QStringLiteral("LEDRIN") + id + QStringLiteral(".TXT"), f);
        });
    }
    // ---- permanent cash offices ----
    // Their receipts and expenses are counted where the cash-office program's tables hold them.
    const auto aColonnes = [&](const char* table) {
        // True only when the table has both columns in the current database: one match of the two
        // gives 1, an absent table gives 0. Checking the catalogue first avoids a query that would
        // fail and stop the whole survey.
        return compte(c,
                      QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                     "TABLE_NAME = :t AND COLUMN_NAME IN ('VAVUV_ID', 'MONTANT')"),
                      {{QStringLiteral("t"), QString::fromLatin1(table)}}) == 2;
    };
    // Decided once for all the offices, as the table structure does not depend on the row.
    const bool recettes = aColonnes("RECETTES_REGIES"), depenses = aColonnes("DEPENSES_REGIES");
    auto regies = liste(
        QStringLiteral("SELECT R.ETABLISSEMENT_ID, R.NUMERO, R.VAVUV_ID, A.AVANCE FROM REGIES R LEFT JOIN REGIES_AVANCES A ON "
                          "A.VAVUV_ID = R.VAVUV_ID WHERE R.DUREE = 365 ORDER BY R.ETABLISSEMENT_ID, R.NUMERO"));
    // One file per office and not per establishment: only offices with a DUREE of 365 are listed,
    // and one establishment may have several.
    for (regies->First(); !regies->Eof(); regies->Next()) {
        fichier("Vavuv", [&] {
            const QString id = regies->Fields(0).AsString(), numero = regies->Fields(1).AsString();
            const db::NamedValues v{{QStringLiteral("e"), id}, {QStringLiteral("n"), numero}};
            // Gives either the total of MONTANT or the number of rows for one office. Table names
            // cannot be bound as parameters, so the name goes into the SQL text; it must stay one
            // of the literals passed below, while the identifier and number are bound.
            const auto parRegie = [&](const char* table, bool somme) -> QString {
                const QString sql = QStringLiteral("SELECT %1 FROM %2 X JOIN REGIES R ON R.VAVUV_ID = X.VAVUV_ID WHERE "
                                                   "R.ETABLISSEMENT_ID = :e AND R.NUMERO = :n")
                                        .arg(somme ? QStringLiteral("COALESCE(SUM(X.MONTANT), 0)") : QStringLiteral("COUNT(*)"),
                                             QString::fromLatin1(table));
                return somme ? montant(cumul(c, sql, v)) : QString::number(compte(c, sql, v));
            };
            QStringList f{id, numero, montant(regies->Fields(3).AsCurrency())};
            // After the identifier, number and advance come the receipts' total and count, then
            // the expenses' total and count. When a table lacks the columns, zeros fill its two
            // places, so the file keeps seven fields and the later ones do not shift.
            f << (recettes ? parRegie("RECETTES_REGIES", true) : montant(Currency{}))
              << (recettes ? parRegie("RECETTES_REGIES", false) : QStringLiteral("0"))
              << (depenses ? parRegie("DEPENSES_REGIES", true) : montant(Currency{}))
              << (depenses ? parRegie("DEPENSES_REGIES", false) : QStringLiteral("0"));
            // The office number is needed in the name, or the offices of one establishment would
            // overwrite each other: offices 1 and 2 of establishment E5 give VAVUVE51.TXT and
            // VAVUVE52.TXT.
            ecrire(QStringLiteral("VAVUV") + id + numero + QStringLiteral(".TXT"), f);
        });
    }
    // Looks at all three kinds together: a single file of any kind is enough for true.
    return !ecrits_.isEmpty();
}

}  // namespace qor::torvane::wizards
